#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusServiceWatcher>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>

#include "desktop.h"
#include "trayservice.h"
#include "x11window.h"

namespace kel {
namespace {

constexpr int TrayCheckMs = 1000;
constexpr int SayWaitingMs = 10'000;
constexpr int TellUserMs = 30'000;

const QString WatcherService = "org.kde.StatusNotifierWatcher";

bool StatusNotifierHostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService)) return false;
  QDBusInterface iface(WatcherService, "/StatusNotifierWatcher", WatcherService, bus);
  return iface.property("IsStatusNotifierHostRegistered").toBool();
}

// QSystemTrayIcon, created only once a notification area exists: Qt chooses
// between an XEmbed tray and a StatusNotifier host when the icon is created,
// and keeps that choice, so an icon made with no area at all would never
// reach a StatusNotifier host that starts later. Until one exists the program
// looks once a second, says on standard error after 10 s that it waits, and
// tells the user after 30 s.
class SystemTray final : public TrayService {
 public:
  SystemTray() {
    look_.setInterval(TrayCheckMs);
    QObject::connect(&look_, &QTimer::timeout, &look_, [this] { TryShow(); });
    // Qt registers its item with the watcher only when the icon is shown; a
    // host that restarts comes with a new watcher, which gets it again.
    hosts_.setConnection(QDBusConnection::sessionBus());
    hosts_.addWatchedService(WatcherService);
    hosts_.setWatchMode(QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(&hosts_, &QDBusServiceWatcher::serviceRegistered, &look_, [this] {
      if (icon_ && statusNotifier_ && wanted_) {
        icon_->hide();
        icon_->show();
      } else {
        TryShow();
      }
    });
  }

  bool Add(const QIcon& icon, const QString& tip) override {
    picture_ = icon;
    tip_ = tip;
    wanted_ = true;
    if (TryShow()) return true;
    look_.start();
    QTimer::singleShot(SayWaitingMs, &look_, [this] {
      if (Waiting()) std::fprintf(stderr, "kelvorane: no notification area yet; the icon appears when one starts\n");
    });
    QTimer::singleShot(TellUserMs, &look_, [this] {
      if (Waiting()) {
        TheDesktop().ShowMessage(
            "No notification area (system tray) was found on this desktop. The Kelvorane icon appears as "
            "soon as one starts.\n\nSome desktops need an extension for it: GNOME Shell needs its "
            "AppIndicator/StatusNotifier extension.");
      }
    });
    return true;
  }

  bool Remove() override {
    wanted_ = false;
    look_.stop();
    if (icon_) icon_->hide();
    return true;
  }

  void SetMenu(QMenu* menu) override { menu_ = menu; }

 private:
  bool Waiting() const { return wanted_ && !icon_; }

  bool TryShow() {
    if (!wanted_) return false;
    if (!icon_) {
      statusNotifier_ = StatusNotifierHostRegistered();
      if (!statusNotifier_ && !XEmbedTrayPresent()) return false;
      icon_ = std::make_unique<QSystemTrayIcon>();
      // A StatusNotifier host draws the menu itself, from the exported copy;
      // an XEmbed tray opens it through the right press.
      if (menu_ && statusNotifier_) icon_->setContextMenu(menu_);
      // Both trays report presses: Trigger for the left button, Context for
      // the right one; DoubleClick follows a second press. Delivered from the
      // event loop, because a handler may remove the icon, and with it the
      // widget that is reporting the press.
      QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(), [this](QSystemTrayIcon::ActivationReason r) {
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
    look_.stop();
    icon_->setIcon(picture_);
    icon_->setToolTip(tip_);
    icon_->show();
    return true;
  }

  std::unique_ptr<QSystemTrayIcon> icon_;
  QIcon picture_;
  QString tip_;
  QMenu* menu_ = nullptr;
  bool wanted_ = false;
  bool statusNotifier_ = false;  // the icon went to a StatusNotifier host
  QTimer look_;
  QDBusServiceWatcher hosts_;
};

}  // namespace

std::unique_ptr<TrayService> MakeSystemTray() { return std::make_unique<SystemTray>(); }

}  // namespace kel
