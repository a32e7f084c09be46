#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Main.h"
#include "desktop.h"
#include "settingsstore.h"
#include "testfiles.h"
#include "trayservice.h"
#include "windowsystem.h"
#include "zonedata.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join("|").toStdString() << ']'; }

namespace kel::test {

#ifdef _WIN32
// A key of the test's own under HKEY_CURRENT_USER for the settings, and its
// removal.
std::string OwnRegistryPlace();
void DropRegistryPlace(const std::string& place);

// The program's own key, SOFTWARE\Quobble\Kelvorane under both
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, for the tests of the settings
// store: empty while one lives, one test at a time among the test processes
// of the Wine prefix (or of the Windows session), and what was there before
// put back after.
class ProgramRegistryKey {
 public:
  ProgramRegistryKey();
  ~ProgramRegistryKey();
  ProgramRegistryKey(const ProgramRegistryKey&) = delete;
  ProgramRegistryKey& operator=(const ProgramRegistryKey&) = delete;

  // Writes the keys and values of a registry file, under the roots it names.
  void Put(const std::string& registryText);
  // Both roots' keys and their values (by name), as a registry file lists them.
  std::string Stored() const;
  // The key cannot be created under these roots.
  void Block(bool machine, bool user);

 private:
  void* turn_ = nullptr;  // the mutex that gives the turns
  std::wstring saved_;    // where what was there is kept meanwhile, under HKEY_CURRENT_USER
  std::vector<void*> leftAlone_;  // roots whose key could not be kept aside
};
#endif

// The 12/24 choice as the settings store holds it; -1 when there is no key.
inline int StoredHour24() {
  TRegistry reg;
  return reg.OpenKey(SettingsKey, false) ? reg.ReadInteger("Hour24") : -1;
}

inline void StoreHour24(int value) {
  TRegistry reg;
  reg.OpenKey(SettingsKey, true);
  reg.WriteInteger("Hour24", value);
}

// Tests that look at the settings file itself, which Windows does not have.
#ifdef _WIN32
#define SKIP_WITHOUT_SETTINGS_FILE() \
  GTEST_SKIP() << "the settings are in the registry on Windows (settings_tests cover the key)"
#else
#define SKIP_WITHOUT_SETTINGS_FILE() \
  do {                               \
  } while (0)
#endif

class FakeTray : public TrayService {
 public:
  bool Add(const QIcon& icon, const QString& text) override {
    ++adds;
    tip = text;
    iconWasNull = icon.isNull();
    shown = acceptAdd;
    return acceptAdd;
  }
  bool Remove() override {
    ++removes;
    shown = false;
    return true;
  }
  void SetMenu(QMenu* m) override { menu = m; }
  void TipChanged() override { ++tipChanges; }
  void Press(TrayButton b, TrayMouse m = TrayMouse::Press, QPoint at = {}) { emit Mouse(b, m, at); }

  QMenu* menu = nullptr;

  bool acceptAdd = true;
  bool shown = false;
  bool iconWasNull = true;
  int adds = 0, removes = 0, tipChanges = 0;
  QString tip;
};

class FakeDesktop : public Desktop {
 public:
  void ShowError(const QString& text) override { errors << ErrorBoxText(text); }
  bool Confirm(const QString& question) override {
    questions << question;
    return answer;
  }
  void ShowMessage(const QString& text) override { messages << text; }
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    started << (QStringList{program} + arguments).join(' ');
    return true;
  }

  QStringList errors, questions, messages, started;
  bool answer = false;
};

// Checks the next modal window or menu that opens, once its event loop runs,
// and then closes it; one still open 5 s after it opened is closed as a
// failure. So a failed expectation inside a modal or a menu, or one that
// opens unexpected or late, fails the test instead of hanging it.
class ModalWatch : public QObject {
 public:
  ModalWatch() {
    qApp->installEventFilter(this);
    deadline_.setSingleShot(true);
    deadline_.setInterval(5000);
    connect(&deadline_, &QTimer::timeout, this, &ModalWatch::CloseWhatIsOpen);
  }
  ~ModalWatch() override {
    qApp->removeEventFilter(this);
    if (!checks_.empty()) ADD_FAILURE() << checks_.size() << " expected modal window or menu never opened";
  }
  void Expect(std::function<void(QWidget*)> check) { checks_.push_back(std::move(check)); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow() && (w->windowType() == Qt::Popup || w->isModal())) Opened(w);
    }
    return false;
  }

 private:
  void Opened(QWidget* w) {
    deadline_.start();
    if (checks_.empty()) return;
    QTimer::singleShot(0, this, [w = QPointer<QWidget>(w), check = std::move(checks_.front())] {
      if (!w) {
        ADD_FAILURE() << "closed before it was checked";
        return;
      }
      check(w);
      if (w) w->close();
    });
    checks_.pop_front();
  }
  void CloseWhatIsOpen() {
    for (int i = 0; i < 10; ++i) {
      QWidget* w = QApplication::activePopupWidget();
      if (!w) w = QApplication::activeModalWidget();
      if (!w) return;
      ADD_FAILURE() << "left open: " << w->metaObject()->className() << " \"" << w->windowTitle().toStdString() << '"';
      w->close();
      w->hide();
    }
  }

  std::deque<std::function<void(QWidget*)>> checks_;
  QTimer deadline_;
};

// The window system, recorded: frames that pass as the slide waits for
// them, whether presses elsewhere are watched (a test presses through
// PressElsewhere), the activations asked of the window manager, the
// windows given the keyboard and when the window manager was waited for.
class FakeWindows : public WindowSystem {
 public:
  struct Frames : FrameWait {
    explicit Frames(FakeWindows& w) : windows(w) { ++windows.open; }
    ~Frames() override { --windows.open; }
    void Wait() override {
      ++windows.waits;
      if (windows.through) ++windows.waitsThrough;
    }
    FakeWindows& windows;
  };
  struct Watch : QObject {
    explicit Watch(FakeWindows& w) : windows(w) {}
    ~Watch() override { windows.pressed = nullptr; }
    FakeWindows& windows;
  };
  void KeepOffTaskbar(QWidget* window) override { keptOff << window; }
  void CentreOnScreen(QWidget* window) override { centred << window; }
  std::unique_ptr<FrameWait> FollowFrames(QWidget*) override { return std::make_unique<Frames>(*this); }
  std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long)> p) override {
    ++watches;
    pressed = std::move(p);
    return std::make_unique<Watch>(*this);
  }
  void AskToActivate(unsigned long window) override { activations.push_back(window); }
  void TakeFocus(QWidget* window) override { focused << window; }
  void LetPressesThrough(QWidget*, bool on) override { through = on; }
  // Records how many windows had been given the keyboard by then, and
  // whether a box was still open.
  void AwaitWindowManager() override {
    focusedWhenAwaited = focused.size();
    boxOpenWhenAwaited = QApplication::activeModalWidget() != nullptr;
  }
  struct LockWatch : QObject {
    explicit LockWatch(FakeWindows& w) : windows(w) {}
    ~LockWatch() override { windows.lockChanged = nullptr; }
    FakeWindows& windows;
  };
  bool SessionLocked() override { return locked; }
  std::unique_ptr<QObject> WatchSessionLock(std::function<void(bool)> changed) override {
    lockChanged = std::move(changed);
    return std::make_unique<LockWatch>(*this);
  }
  // The session locked or unlocked, told to the window while it follows that.
  void Lock(bool now) {
    locked = now;
    if (!lockChanged) return;
    auto call = lockChanged;  // the window may end the watch
    call(now);
  }

  // A press on another program's window, heard while presses are watched;
  // false when they are not.
  bool PressElsewhere(unsigned long window) {
    if (!pressed) return false;
    auto call = pressed;  // the press may end the watch
    call(window);
    return true;
  }

  int open = 0, waits = 0, watches = 0, waitsThrough = 0;
  bool through = false;
  std::function<void(unsigned long)> pressed;
  bool locked = false;
  std::function<void(bool)> lockChanged;
  std::vector<unsigned long> activations;
  QList<QWidget*> focused, centred, keptOff;
  qsizetype focusedWhenAwaited = -1;
  bool boxOpenWhenAwaited = false;
};

// A fresh program state in a temporary current directory with its own
// configuration directory, a fixed clock and a fixed screen.
class AppTest : public testing::Test {
 protected:
  AppTest() : oldCwd_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
#ifdef _WIN32
    SetDefaultSettingsPlace(ownPlace_);
#else
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
#endif
  }
  ~AppTest() override {
    form.reset();
    std::filesystem::current_path(oldCwd_);
#ifdef _WIN32
    DropRegistryPlace(ownPlace_);
    SetDefaultSettingsPlace({});
#endif
  }

  Platform FakePlatform() {
    return {tray, desktop, [this] { return MachineNow(); }, EnglishLocale(), [this] { return screen; }, windows, zones};
  }
  TForm1& Start() {
    form = std::make_unique<TForm1>(FakePlatform(), state);
    return *form;
  }
  // Ends the form as the program does at exit.
  void Stop() { form.reset(); }

  std::string SettingsFile() const { return dir.file("config/Quobble/Kelvorane.reg"); }
  // Removes the stored settings, so that any later write shows.
  void ForgetStoredSettings() {
#ifdef _WIN32
    DropRegistryPlace(ownPlace_);
#else
    std::filesystem::remove(SettingsFile());
#endif
  }
  std::string SettingsText() const {
    const auto bytes = ReadBytes(SettingsFile());
    return {bytes.begin(), bytes.end()};
  }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(dir.file("config/Quobble"));
    WriteBytes(SettingsFile(), {text.begin(), text.end()});
  }

  TempDir dir;
  ModalWatch modals;
  FakeTray tray;
  FakeDesktop desktop;
  FakeWindows windows;
  TDateTime now = EncodeDateTime(2026, 12, 22, 9, 0, 30);  // Tuesday 09:00:30
  // The machine's zone, as the test sets it: the real zone data with the
  // machine in Brisbane (+10 all year) unless a test moves it.
  std::string machineZone = "Australia/Brisbane";
  SystemZones zones{[this] { return machineZone; }};
  // The machine's clock reading `now` in its zone.
  Moment MachineNow() const {
    const std::int64_t local = ToUnixMs(now);
    const int guess = zones.PeriodAt(machineZone, local).OffsetSeconds;
    return MomentAt(now, zones.PeriodAt(machineZone, local - guess * std::int64_t{1000}).OffsetSeconds);
  }
  QRect screen{0, 0, 1024, 768};
  TMainState state;  // the process's, fresh for each test
  std::unique_ptr<TForm1> form;

 private:
  std::filesystem::path oldCwd_;
#ifdef _WIN32
  std::string ownPlace_ = OwnRegistryPlace();
#endif
};

// The zones a first start has its default slots follow, as the settings keep them.
inline const std::string FirstStartZones =
    "\"Zone0\"=\"Machine|Brisbane Local\"\n\"Zone1\"=\"Australia/Sydney|Sydney\"\n\"Zone2\"=\"Europe/Rome|Rome\"\n"
    "\"Zone3\"=\"Europe/London|London\"\n\"Zone4\"=\"America/New_York|New York\"\n";

inline std::string SettingsWith(const std::string& values) {
  return "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quobble\\Kelvorane]\n" + values;
}

}  // namespace kel::test
