#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBackingStore>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "about.h"
#include "fakes.h"
#include "rxclock.h"
#include "systemtime.h"
#include "tablefile.h"
#include "ui_Main.h"
#include "ui_MainMenu.h"
#include "ui_about.h"

namespace kel::test {
namespace {

QStringList Row(TForm1& f, int row) {
  return {f.Cell(0, row), f.Cell(1, row), f.Cell(2, row), f.Cell(3, row)};
}

using StartUp = AppTest;

TEST_F(StartUp, FreshDirectory) {
  TForm1& f = Start();
  EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
  EXPECT_EQ(std::filesystem::file_size(dir.file("Kelvorane.tab")), 1980u);
  EXPECT_EQ(StoredHour24(), 1);
#ifndef _WIN32
  EXPECT_EQ(SettingsText(), SettingsWith("\"Version\"=\"1.2\"\n\"Hour24\"=dword:00000001\n" + FirstStartZones));
#endif
  EXPECT_EQ(tray.adds, 1);
  EXPECT_EQ(tray.menu, f.ContextMenu()) << "the menu goes to the tray with the icon";
  EXPECT_EQ(tray.tip, "Kelvorane");
  EXPECT_FALSE(tray.iconWasNull);
  EXPECT_EQ(f.IconId(), 990);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.Timer().isActive());
  EXPECT_EQ(state.CityCount, 33);
  EXPECT_EQ(Row(f, 0), (QStringList{"City", "Day", "Time", "Dst"}));
  EXPECT_EQ(Row(f, 1), (QStringList{"Sydney", "", "", ""}));  // times wait for the first show
  EXPECT_EQ(f.Cell(0, 4), "New York");
  for (int r = 5; r <= 32; ++r) EXPECT_EQ(Row(f, r), (QStringList{"", "", "", ""}));
  EXPECT_TRUE(f.Form().rb24hr->isChecked());
  EXPECT_EQ(f.Form().StringGrid1->currentRow(), 0);
  EXPECT_TRUE(f.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(f.size(), QSize(265, 361));
}

// Each step of start-up reports its own failure and the rest still runs.
TEST_F(StartUp, FailingStepsAreEachReported) {
  std::filesystem::create_directory(dir.file("Kelvorane.tab"));
  StoreHour24(0);
  TForm1& f = Start();
  EXPECT_EQ(desktop.errors, (QStringList{"File access denied.", "File access denied."}));
  EXPECT_EQ(f.Cell(0, 0), "City");
  EXPECT_TRUE(f.Form().rb12hr->isChecked());  // the stored choice, not one never chosen
  Stop();
  EXPECT_EQ(StoredHour24(), 0);
#ifndef _WIN32
  EXPECT_EQ(SettingsText(), SettingsWith("\"Hour24\"=dword:00000000\n"));
#endif
}

TEST_F(StartUp, PartialTableLoadsCompleteRecords) {
  SaveTable(DefaultTable(), "Kelvorane.tab");
  std::filesystem::resize_file("Kelvorane.tab", 150);
  TForm1& f = Start();
  EXPECT_EQ(desktop.errors, QStringList{"Read beyond end of file."});
  EXPECT_EQ(state.CityCount, 2);
  EXPECT_EQ(f.Cell(0, 1), "Sydney");
  EXPECT_EQ(f.Cell(0, 2), "");
}

// The settings store itself: the settings file, or on Windows the program's
// own key in the registry (HKEY_LOCAL_MACHINE, and HKEY_CURRENT_USER first).
class SettingsStore : public AppTest {
 protected:
  ~SettingsStore() override { form.reset(); }  // the last write goes to the store, not after it
#ifdef _WIN32
  SettingsStore() { SetDefaultSettingsPlace({}); }
  // What the store holds, as a registry file: written as it says, under the
  // roots it names.
  void Put(const std::string& text) { key_.Put(text); }
  std::string Stored() const { return key_.Stored(); }
  // The key can be created nowhere.
  void Block() { key_.Block(true, true); }

  ProgramRegistryKey key_;
#else
  void Put(const std::string& text) { WriteSettings(text); }
  std::string Stored() const {
    std::error_code e;
    return std::filesystem::exists(SettingsFile(), e) ? SettingsText() : "";
  }
  void Block() { WriteBytes(dir.file("config"), {}); }  // a file where the directory should be
#endif
};

enum class Holds { Both, File, Registry };  // which store can hold the case

struct SettingsCase {
  const char* what;
  std::string stored;  // as a registry file; empty: nothing stored
  const char* error;   // "" for none
  bool hour24;
  Holds holds = Holds::Both;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.what; }

class Settings : public SettingsStore, public testing::WithParamInterface<SettingsCase> {};

TEST_P(Settings, ReadAtStartUp) {
  const SettingsCase& c = GetParam();
#ifdef _WIN32
  if (c.holds == Holds::File) GTEST_SKIP() << "the registry cannot hold this";
#else
  if (c.holds == Holds::Registry) GTEST_SKIP() << "the settings file cannot hold this";
#endif
  if (!c.stored.empty()) Put(c.stored);
  TForm1& f = Start();
  QString error = c.error;
  error.replace("%f", QString::fromStdString(SettingsFile()));
  EXPECT_EQ(desktop.errors.join('|'), error);
  EXPECT_EQ(f.Form().rb24hr->isChecked(), c.hour24);
  EXPECT_EQ(f.Form().rb12hr->isChecked(), !c.hour24);
  const std::string before = Stored();
  EXPECT_TRUE(!c.stored.empty() || !before.empty()) << "nothing stored at the first start";
  Stop();
  EXPECT_EQ(Stored(), before) << "an unchanged choice is not written at exit";
}

const std::string UserKey = "[HKEY_CURRENT_USER\\SOFTWARE\\Quobble\\Kelvorane]\n";

INSTANTIATE_TEST_SUITE_P(
    Files, Settings,
    testing::Values(
        SettingsCase{"first_start", "", "", true},
        SettingsCase{"stored_24", SettingsWith("\"Hour24\"=dword:00000001\n"), "", true},
        SettingsCase{"stored_12", SettingsWith("\"Version\"=\"1.2\"\r\n\"Hour24\"=dword:00000000\r\n"), "", false},
        SettingsCase{"any_nonzero_is_24", SettingsWith("\"Hour24\"=dword:ffffffff\n"), "", true},
        SettingsCase{"last_duplicate_wins", SettingsWith("\"Hour24\"=dword:1\n\"Hour24\"=dword:0\n"), "", false, Holds::File},
        SettingsCase{"missing_value", SettingsWith("\"Version\"=\"1.2\"\n"), "Failed to get data for 'Hour24'", true},
        SettingsCase{"unreadable_dword", SettingsWith("\"Hour24\"=dword:12x\n"), "Failed to get data for 'Hour24'", true,
                     Holds::File},
        SettingsCase{"string_type", SettingsWith("\"Hour24\"=\"0\"\n"), "Invalid data type for 'Hour24'", true},
        SettingsCase{"binary_type", SettingsWith("\"Hour24\"=hex:00,00,00,00\n"), "Invalid data type for 'Hour24'", true},
        SettingsCase{"qword_type", SettingsWith("\"Hour24\"=hex(b):00,00,00,00,00,00,00,00\n"), "Invalid data type for 'Hour24'",
                     true},
        SettingsCase{"binary_junk", std::string("\x7f" "ELF\0\xff[\n\"\"=\n[HKEY", 17),
                     "The settings file %f is not a registry file; it was left as it is.", true, Holds::File},
        // The user's own key comes first, also when it lacks the value.
        SettingsCase{"user_key_first", SettingsWith("\"Hour24\"=dword:00000001\n") + UserKey + "\"Hour24\"=dword:00000000\n", "",
                     false, Holds::Registry},
        SettingsCase{"user_key_without_value", SettingsWith("\"Hour24\"=dword:00000000\n") + UserKey + "\"Version\"=\"1.2\"\n",
                     "Failed to get data for 'Hour24'", true, Holds::Registry}),
    [](const testing::TestParamInfo<SettingsCase>& param) { return std::string(param.param.what); });

// A file that is not a registry file is reported at start and again when a
// changed choice cannot be saved at exit; it is never replaced.
TEST_F(StartUp, NotUnderstoodSettingsAreNeverReplaced) {
  SKIP_WITHOUT_SETTINGS_FILE();
  const std::string junk("\x7f" "ELF\0\x01\x02 not a registry file\n", 29);
  WriteSettings(junk);
  TForm1& f = Start();
  const QString report = QString("The settings file %1 is not a registry file; it was left as it is.").arg(QString::fromStdString(SettingsFile()));
  EXPECT_EQ(desktop.errors, QStringList{report});
  f.Form().rb12hr->click();
  Stop();
  EXPECT_EQ(desktop.errors, (QStringList{report, report}));
  EXPECT_EQ(SettingsText(), junk);
}

TEST_F(SettingsStore, UnwritableSettingsAreReported) {
  Block();
  TForm1& f = Start();
  EXPECT_EQ(desktop.errors, QStringList{"Failed to set data for 'Version'"});
  EXPECT_TRUE(f.Form().rb24hr->isChecked());
  EXPECT_EQ(Stored(), "");
}

#ifdef _WIN32
// The key is made under HKEY_LOCAL_MACHINE where the account may, else under
// its own HKEY_CURRENT_USER; a changed choice goes where the key is, and the
// next start reads it from there.
TEST_F(SettingsStore, KeyIsMadeUnderTheMachineElseTheUser) {
  for (const bool machineBlocked : {false, true}) {
    SCOPED_TRACE(machineBlocked ? "HKEY_LOCAL_MACHINE blocked" : "both roots open");
    const std::string key = std::string("[") + (machineBlocked ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE") +
                            "\\SOFTWARE\\Quobble\\Kelvorane]\n";
    ProgramRegistryKey fresh;  // within this test's turn: the key is taken away, and put back after
    fresh.Block(machineBlocked, false);
    std::filesystem::remove("Kelvorane.tab");  // a first start each time, which keeps its zones there too
    Start().Form().rb12hr->click();
    EXPECT_EQ(Stored(), key + "\"Hour24\"=dword:00000001\n\"Version\"=\"1.2\"\n" + FirstStartZones);
    Stop();
    EXPECT_EQ(Stored(), key + "\"Hour24\"=dword:00000000\n\"Version\"=\"1.2\"\n" + FirstStartZones);
    EXPECT_TRUE(Start().Form().rb12hr->isChecked());
    Stop();
    EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
  }
}
#endif

TEST(ErrorBox, TextIconAndCaption) {
  struct Case {
    const char *what, *shown;
  } cases[] = {{"File access denied", "File access denied."},
               {"Failed to get data for 'Hour24'", "Failed to get data for 'Hour24'"},
               {"I/O error 5", "I/O error 5."},
               {"Done.", "Done."},
               {"Odd-", "Odd-"}};
  for (const auto& c : cases) {
    auto box = MakeErrorBox(c.what);
    EXPECT_EQ(box->text(), c.shown);
    EXPECT_EQ(box->windowTitle(), "Kelvorane");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  }
}

using Refresh = AppTest;

TEST_F(Refresh, ShowFillsTimesAndTicks) {
  TForm1& f = Start();
  f.SlideIn();
  EXPECT_TRUE(f.Timer().isActive());
  EXPECT_EQ(f.Timer().interval(), 1000);
  // Sydney keeps daylight saving in December.
  EXPECT_EQ(Row(f, 1), (QStringList{"Sydney", "Tue", "10:00", "*"}));
  EXPECT_EQ(Row(f, 2), (QStringList{"Rome", "Tue", "00:00", " "}));
  EXPECT_EQ(Row(f, 3), (QStringList{"London", "Mon", "23:00", " "}));
  EXPECT_EQ(Row(f, 4), (QStringList{"New York", "Mon", "18:00", " "}));
  EXPECT_EQ(Row(f, 5), (QStringList{"", "", "", ""}));

  f.Form().rb12hr->click();  // at once, not at the next tick
  EXPECT_EQ(f.Cell(2, 1), "10:00 am");
  EXPECT_EQ(f.Cell(2, 2), "12:00 am");
  EXPECT_EQ(f.Cell(2, 3), "11:00 pm");

  now = EncodeDateTime(2026, 12, 22, 15, 1, 59);
  QMetaObject::invokeMethod(&f.Timer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(f.Cell(2, 1), "4:01 pm");
  EXPECT_EQ(f.Cell(1, 4), "Tue");
  f.Form().rb24hr->click();
  EXPECT_EQ(f.Cell(2, 1), "16:01");

  f.AppDeactivate();
  EXPECT_FALSE(f.Timer().isActive());
  now = EncodeDateTime(2026, 12, 23, 7, 0);
  EXPECT_EQ(f.Cell(2, 1), "16:01") << "a hidden window is not refreshed";
  f.SlideIn();
  EXPECT_EQ(f.Cell(2, 1), "08:00") << "current as soon as it shows";
}

// The ticks come as each second begins, so that a new minute shows in its
// first moment whatever the moment of the showing.
TEST_F(Refresh, TicksAsEachSecondBegins) {
  now = EncodeDateTime(2026, 12, 22, 9, 0, 59, 750);
  TForm1& f = Start();
  f.SlideIn();
  EXPECT_EQ(f.Cell(2, 1), "10:00");
  EXPECT_EQ(f.Timer().interval(), 250);
  now = EncodeDateTime(2026, 12, 22, 9, 1, 0, 3);  // the tick, a little late
  QMetaObject::invokeMethod(&f.Timer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(f.Cell(2, 1), "10:01");
  EXPECT_EQ(f.Timer().interval(), 997);
  EXPECT_TRUE(f.Timer().isActive());
  f.AppDeactivate();
  QMetaObject::invokeMethod(&f.Timer(), "timeout", Qt::DirectConnection);
  EXPECT_FALSE(f.Timer().isActive()) << "a tick after the dismissal starts nothing";
}

TEST_F(Refresh, ClockTicksOnlyWhileShown) {
  TForm1& f = Start();
  f.BuildWindow();
  auto* clock = f.findChild<TRxClock*>("RxClock1");
  ASSERT_NE(clock, nullptr);
  EXPECT_FALSE(clock->IsTicking());
  f.SlideIn();
  EXPECT_TRUE(clock->IsTicking());
  f.AppDeactivate();
  EXPECT_FALSE(clock->IsTicking());
  EXPECT_FALSE(f.Timer().isActive());
}

// The face shows the seconds: a red hand that moves from one second to the next.
TEST(ClockFace, HasAMovingSecondHand) {
  TRxClock clock;
  clock.resize(48, 41);
  auto redPixels = [&clock](QTime t) {
    clock.SetTimeSource([t] { return t; });
    QImage image(clock.size(), QImage::Format_RGB32);
    clock.render(&image);
    std::vector<QPoint> red;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() - std::max(c.green(), c.blue()) > 60) red.emplace_back(x, y);
      }
    }
    return red;
  };
  const auto at0 = redPixels(QTime(10, 10, 0));
  const auto at30 = redPixels(QTime(10, 10, 30));
  EXPECT_GE(at0.size(), 5u);
  EXPECT_GE(at30.size(), 5u);
  EXPECT_NE(at0, at30);
}

// Within a minute each tick draws only where the second hand was and goes,
// straight into the window's picture without a paint event, and the usual
// way where something lies over the clock: what the window shows after each
// tick is what a whole painting of that time gives, and what lies over the
// clock is left as it is.
TEST(ClockFace, TicksLeaveNoTrace) {
  struct PaintEvents : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      count += e->type() == QEvent::Paint ? 1 : 0;
      return false;
    }
  };
  for (const bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "a control over part of the clock" : "nothing over the clock");
    QWidget window;
    window.resize(60, 50);
    auto* clock = new TRxClock(&window);
    clock->setGeometry(4, 4, 48, 41);
    auto* over = new QWidget(&window);
    over->setAutoFillBackground(true);
    over->setPalette(QPalette(Qt::green));
    over->setGeometry(28, 4, 24, 20);  // the clock's upper right quarter
    over->setVisible(covered);
    QTime t(10, 10, 55);
    clock->SetTimeSource([&t] { return t; });
    QTimer ticks;
    clock->FollowTicks(ticks);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    PaintEvents paints;
    clock->installEventFilter(&paints);
    // What the window system is given: the window's backing store, a picture.
    const auto* shown = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(shown, nullptr);
    // Seconds one after the other, and jumps (a tick comes late when the
    // machine was busy or asleep), across the minute and round the face.
    int paintedByTicks = 0;
    for (const int step : {1, 1, 1, 1, 1, 1, 13, 1, 20, 1, 7, 8}) {
      t = t.addSecs(step);
      const int before = paints.count;
      clock->Tick(t);
      paintedByTicks += paints.count - before;
      QImage expected = clock->grab().toImage().convertToFormat(QImage::Format_RGB32);
      if (covered) {
        QPainter p(&expected);
        p.fillRect(over->geometry().translated(-clock->pos()), Qt::green);
      }
      EXPECT_EQ(shown->copy(clock->geometry()).convertToFormat(QImage::Format_RGB32), expected) << t.toString().toStdString();
    }
    if (covered) {
      EXPECT_EQ(paintedByTicks, 12) << "painted the usual way";
    } else {
      EXPECT_EQ(paintedByTicks, 1) << "a paint event only for the new minute";
    }
  }
}

// The single border lies whole on the outermost pixels, in the frame's
// colour, and the face starts just inside it.
TEST(ClockFace, BorderIsOnePixelWhole) {
  TRxClock clock;
  clock.resize(48, 41);
  clock.SetTimeSource([] { return QTime(10, 10, 0); });
  QImage image(clock.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  clock.render(&image);
  const QRgb border = clock.palette().color(QPalette::Dark).rgb(), face = clock.palette().color(QPalette::Window).rgb();
  const int w = image.width(), h = image.height();
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(image.pixel(x, 0), border) << x;
    EXPECT_EQ(image.pixel(x, h - 1), border) << x;
  }
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(image.pixel(0, y), border) << y;
    EXPECT_EQ(image.pixel(w - 1, y), border) << y;
  }
  for (const QPoint p : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
    EXPECT_EQ(image.pixel(p), face) << p.x() << "," << p.y();
  }
}

TEST(TimeSeparator, FromTheLocalesTimeFormat) {
  struct Case {
    const char *format, *separator;
  } formats[] = {{"HH:mm", ":"}, {"H.mm", "."}, {"h:mm AP", ":"}, {"HH 'h' mm", ":"},
                 {"HH'h'mm", "h"}, {"HH''mm", "'"}, {"mm:ss", ":"}, {"HHmm", ":"}};
  for (const auto& c : formats) EXPECT_EQ(TimeSeparatorOf(c.format), c.separator) << c.format;
  struct LocaleCase {
    const char *name, *separator;
  } locales[] = {{"de_DE", ":"}, {"fr_FR", ":"}, {"fi_FI", "."}, {"fr_CA", ":"}, {"en_US", ":"}};
  for (const auto& c : locales) {
    EXPECT_EQ(ZoneLocaleOf(QLocale(c.name)).TimeSeparator, c.separator)
        << c.name << " " << QLocale(c.name).timeFormat(QLocale::ShortFormat).toStdString();
  }
}

using HourChoice = AppTest;

TEST_F(HourChoice, ChangedChoiceIsSavedAtExitAndRead) {
  Start().Form().rb12hr->click();
  Stop();
  EXPECT_EQ(StoredHour24(), 0);
#ifndef _WIN32
  EXPECT_EQ(SettingsText(), SettingsWith("\"Version\"=\"1.2\"\n\"Hour24\"=dword:00000000\n" + FirstStartZones));
#endif
  TForm1& f = Start();
  EXPECT_TRUE(f.Form().rb12hr->isChecked());
  f.SlideIn();
  EXPECT_EQ(f.Cell(2, 1), "10:00 am");
}

TEST_F(HourChoice, BackAndForthWritesNothing) {
  TForm1& f = Start();
  ForgetStoredSettings();  // a write from now on would bring them back
  f.Form().rb12hr->click();
  f.Form().rb24hr->click();
  Stop();
  EXPECT_TRUE(desktop.errors.isEmpty());
  EXPECT_EQ(StoredHour24(), -1);
}

TEST_F(HourChoice, SavedWhenTheWindowCloses) {
  TForm1& f = Start();
  f.Form().rb12hr->click();
  f.close();  // a close request (exit, a signal, the session's end)
  EXPECT_EQ(tray.removes, 1);
  EXPECT_FALSE(tray.shown);
  EXPECT_EQ(StoredHour24(), 0);
#ifndef _WIN32
  EXPECT_EQ(SettingsText(), SettingsWith("\"Version\"=\"1.2\"\n\"Hour24\"=dword:00000000\n" + FirstStartZones));
#endif
}

using Exit = AppTest;

TEST_F(Exit, AsksAndClosesOnlyOnYes) {
  TForm1& f = Start();
  desktop.answer = false;
  f.Menu().Exit1->trigger();
  EXPECT_EQ(desktop.questions, QStringList{"Exit 'Kelvorane' and remove icon from system tray?"});
  EXPECT_EQ(tray.removes, 0);
  desktop.answer = true;
  f.Menu().Exit1->trigger();
  EXPECT_EQ(tray.removes, 1);
}

TEST(ConfirmBox, YesForEnterNoForEsc) {
  auto box = MakeConfirmBox("Exit?");
  EXPECT_EQ(box->windowTitle(), "Confirm");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  ASSERT_EQ(box->buttons().size(), 2);
  EXPECT_EQ(box->defaultButton()->text(), "&Yes");
  EXPECT_EQ(box->escapeButton()->text(), "&No");
  EXPECT_EQ(box->buttonRole(box->defaultButton()), QMessageBox::YesRole);
}

struct SlideCase {
  QRect screen;
  QPoint rest;
};

void PrintTo(const SlideCase& c, std::ostream* os) {
  *os << c.screen.width() << "x" << c.screen.height() << "+" << c.screen.x() << "+" << c.screen.y();
}

class Slide : public AppTest, public testing::WithParamInterface<SlideCase> {};

TEST_P(Slide, RestsInTheCornerAndSinksBelow) {
  screen = GetParam().screen;
  TForm1& f = Start();
  std::vector<int> tops;
  f.SlideIn();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.frameGeometry().topLeft(), GetParam().rest);
  f.Kelvorane1Click();  // again while showing: rises from the edge to the same place
  EXPECT_EQ(f.frameGeometry().topLeft(), GetParam().rest);
  f.AppDeactivate();
  EXPECT_FALSE(f.isVisible());
  EXPECT_GE(f.frameGeometry().top(), screen.y() + screen.height());
  EXPECT_EQ(f.frameGeometry().left(), GetParam().rest.x());
}

INSTANTIATE_TEST_SUITE_P(Screens, Slide,
                         testing::Values(SlideCase{{0, 0, 1024, 768}, {751, 391}},
                                         SlideCase{{0, 0, 1920, 1080}, {1647, 703}},
                                         SlideCase{{0, 0, 800, 600}, {527, 223}},
                                         SlideCase{{0, 0, 1366, 768}, {1093, 391}},
                                         // a primary screen right of, and below, another
                                         SlideCase{{1280, 0, 1920, 1080}, {2927, 703}},
                                         SlideCase{{0, 768, 1024, 768}, {751, 1159}},
                                         // smaller than the window (large text): its top left on the screen
                                         SlideCase{{0, 0, 256, 192}, {0, 0}},
                                         SlideCase{{0, 0, 300, 360}, {27, 0}},
                                         SlideCase{{1280, 0, 256, 192}, {1280, 0}}));

using Tray = AppTest;

TEST_F(Tray, PressesActReleasesDoNot) {
  TForm1& f = Start();
  tray.Press(TrayButton::Left, TrayMouse::Release);
  tray.Press(TrayButton::Left, TrayMouse::DoubleClick);
  tray.Press(TrayButton::Middle);
  EXPECT_FALSE(f.isVisible());
  tray.Press(TrayButton::Left);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(751, 391));
  f.move(700, 300);
  tray.Press(TrayButton::Left);  // already showing: nothing moves
  EXPECT_EQ(f.frameGeometry().topLeft(), QPoint(700, 300));
}

TEST_F(Tray, RightPressOpensTheMenuWhereTheTraySays) {
  TForm1& f = Start();
  QStringList items;
  QPoint openedAt;
  modals.Expect([&](QWidget* w) {
    auto* menu = qobject_cast<QMenu*>(w);
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) items << a->text();
    openedAt = menu->pos();
  });
  tray.Press(TrayButton::Right, TrayMouse::Press, {300, 200});
  EXPECT_EQ(items, (QStringList{"Kelvorane", "Readme.txt", "About...", "Exit..."}));
  EXPECT_EQ(openedAt, QPoint(300, 200));
  EXPECT_FALSE(f.isVisible());
}

TEST_F(Tray, TipIsCutTo63Characters) {
  TForm1& f = Start();
  f.InstallTrayIcon(7, QIcon(), QString(80, 'x'));
  EXPECT_EQ(tray.tip.size(), 63);
}

using About = AppTest;

TEST_F(About, NewDialogEachTime) {
  TForm1& f = Start();
  std::vector<QPointer<QWidget>> seen;
  for (int i = 0; i < 2; ++i) {
    modals.Expect([&](QWidget* w) {
      auto* box = dynamic_cast<TAboutBox*>(w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "About...");
      EXPECT_EQ(box->size(), QSize(289, 172));
      EXPECT_EQ(box->Form().ProductName->text(), "Kelvorane");
      EXPECT_EQ(box->Form().Version->text(), "Version 1.21");
      EXPECT_TRUE(box->Form().BitBtn1->isDefault());
      seen.emplace_back(w);
    });
    f.Menu().About1->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].isNull() && seen[1].isNull()) << "each dialog is released after closing";
}

using Readme = AppTest;

TEST_F(Readme, MissingOrStarted) {
  TForm1& f = Start();
  f.Menu().Readmetxt1->trigger();
  EXPECT_EQ(desktop.messages, QStringList{"The file seems to be missing!"});
  EXPECT_TRUE(desktop.started.isEmpty());
  WriteBytes(dir.file("readme.txt"), {'h', 'i'});
  f.Menu().Readmetxt1->trigger();
#ifdef _WIN32
  EXPECT_EQ(desktop.started, QStringList{"notepad readme.txt"});
#else
  EXPECT_EQ(desktop.started, QStringList{"xdg-open readme.txt"});
#endif
  EXPECT_EQ(desktop.messages.size(), 1);
}

TEST(MessageBoxes, MissingReadmeBox) {
  auto box = MakeMessageBox("The file seems to be missing!");
  EXPECT_EQ(box->windowTitle(), "Kelvorane");
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}

}  // namespace
}  // namespace kel::test
