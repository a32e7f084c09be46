#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QSystemTrayIcon>

#include "trayservice.h"

namespace kel {
namespace {

class SystemTray final : public TrayService {
 public:
  SystemTray() {
    // Both trays report presses: Trigger for the left button, Context for the
    // right one; DoubleClick follows a second press. Delivered from the event
    // loop, because a handler may remove the icon, and with it the widget
    // that is reporting the press.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason r) {
      if (!OnMouse) return;
      switch (r) {
        case QSystemTrayIcon::Trigger: OnMouse(TrayButton::Left, TrayMouse::Press); break;
        case QSystemTrayIcon::Context: OnMouse(TrayButton::Right, TrayMouse::Press); break;
        case QSystemTrayIcon::DoubleClick: OnMouse(TrayButton::Left, TrayMouse::DoubleClick); break;
        case QSystemTrayIcon::MiddleClick: OnMouse(TrayButton::Middle, TrayMouse::Press); break;
        default: break;
      }
    }, Qt::QueuedConnection);
  }

  bool Add(const QIcon& icon, const QString& tip) override {
    // Qt shows the icon through a StatusNotifier host when one is registered
    // as it creates its first icon; such a host draws the menu itself, from
    // the exported copy. An XEmbed tray opens it through the right press.
    if (menu_ && StatusNotifierHostRegistered()) icon_.setContextMenu(menu_);
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
    return icon_.isVisible();
  }

  bool Remove() override {
    icon_.hide();
    return true;
  }

  void SetMenu(QMenu* menu) override { menu_ = menu; }

 private:
  // Asked once, as Qt asks once which kind of tray to use.
  static bool StatusNotifierHostRegistered() {
    static const bool registered = [] {
      QDBusConnection bus = QDBusConnection::sessionBus();
      const QString watcher = "org.kde.StatusNotifierWatcher";
      if (!bus.isConnected() || !bus.interface()->isServiceRegistered(watcher)) return false;
      QDBusInterface iface(watcher, "/StatusNotifierWatcher", watcher, bus);
      return iface.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return registered;
  }

  QSystemTrayIcon icon_;
  QMenu* menu_ = nullptr;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray() { return std::make_unique<SystemTray>(); }

}  // namespace kel
