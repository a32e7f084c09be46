// The shell's notification icon, through Qt's tray icon.
#include <QCursor>
#include <QSystemTrayIcon>

#include "desktop.h"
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
  bool Add(const QIcon& icon, const QString& tip) override {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
    return true;
  }
  bool Remove() override {
    icon_.hide();
    return true;
  }
  void SetMenu(QMenu*) override {}

 private:
  // From the event loop: a receiver may remove the icon.
  void Report(TrayButton button, QPoint at) {
    QMetaObject::invokeMethod(this, [this, button, at] { emit Mouse(button, TrayMouse::Press, at); }, Qt::QueuedConnection);
  }

  QSystemTrayIcon icon_;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray(Desktop&) { return std::make_unique<ShellTray>(); }

}  // namespace kel
