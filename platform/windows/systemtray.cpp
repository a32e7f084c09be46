// The shell's notification icon, through Qt's tray icon.
#include <windows.h>

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <utility>

#include "desktop.h"
#include "logging.h"
#include "trayservice.h"

namespace kel {
namespace {

class ShellTray final : public TrayService {
 public:
  ShellTray() {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      const QPoint at = QCursor::pos();
      if (reason == QSystemTrayIcon::Trigger) Report(TrayButton::Left, at);
      if (reason == QSystemTrayIcon::Context) Report(TrayButton::Right, at);
      if (reason == QSystemTrayIcon::MiddleClick) Report(TrayButton::Middle, at);
    });
  }
  // Refused when the shell has no notification area now (its taskbar
  // window is missing, as while Explorer restarts). The icon is asked for
  // all the same: Qt puts it up when the taskbar comes.
  bool Add(const QIcon& icon, const QString& tip) override {
    icon_.setIcon(icon);
    tip_ = tip;
    TipChanged();
    icon_.show();
    const bool area = QSystemTrayIcon::isSystemTrayAvailable() && FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
    if (!area) qCDebug(lcWindows) << "the shell has no notification area yet";
    return area;
  }
  bool Remove() override {
    icon_.hide();
    return true;
  }
  // The shell keeps the tip (up to 127 characters in its later icon record,
  // which Qt uses): it is told each change.
  void TipChanged() override {
    const QString lines = TipLines();
    icon_.setToolTip(lines.isEmpty() ? tip_ : tip_ + '\n' + lines);
  }
  // The shell leaves the foreground where it was for a press on the icon,
  // so the menu the press opens takes it when it shows: the keyboard goes to
  // the menu, and a press anywhere else closes it.
  void SetMenu(QMenu* menu) override {
    if (menu_) menu_->removeEventFilter(this);
    menu_ = menu;
    if (menu_) menu_->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == menu_ && event->type() == QEvent::Show) {
      // Once it is on the screen, which is after the event.
      QMetaObject::invokeMethod(
          menu_, [menu = menu_] { SetForegroundWindow(reinterpret_cast<HWND>(menu->winId())); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  // From the event loop: a receiver may remove the icon. The icon is the
  // shell's window, so a press on it takes the foreground from the program
  // when it has it, and the news of that hides the window and closes every
  // menu the program has open by then: a press while the program is active
  // is reported once that news has come (half a second at most).
  void Report(TrayButton button, QPoint at) {
    const auto done = std::make_shared<bool>(false);
    const auto report = [this, done, button, at] {
      if (std::exchange(*done, true)) return;
      emit Mouse(button, TrayMouse::Press, at);
    };
    if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
      QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
      return;
    }
    auto* news = new QObject(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, news, report, Qt::QueuedConnection);
    QTimer::singleShot(500, news, report);
    QTimer::singleShot(500, news, &QObject::deleteLater);
  }

  QSystemTrayIcon icon_;
  QString tip_;
  QPointer<QMenu> menu_;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray(Desktop&) { return std::make_unique<ShellTray>(); }

}  // namespace kel
