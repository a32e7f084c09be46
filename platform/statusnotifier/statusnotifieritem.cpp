#include "statusnotifieritem.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include "itemobject.h"
#include "menuobject.h"

namespace kel {

const QString StatusNotifierItem::WatcherService = "org.kde.StatusNotifierWatcher";

StatusNotifierItem::StatusNotifierItem()
    : service_(QString("org.kde.StatusNotifierItem-%1-1").arg(getpid())),
      item_(std::make_unique<SniItemObject>(*this)),
      menu_(std::make_unique<SniMenuObject>()) {
  RegisterWireTypes();
}

StatusNotifierItem::~StatusNotifierItem() { Hide(); }

bool StatusNotifierItem::Show(const QIcon& icon, const QString& tip, QMenu* menu) {
  item_->Set(icon, tip);
  menu_->Set(menu);
  if (!shown_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    constexpr auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    if (!bus.isConnected() || !bus.registerObject(SniItemObject::Path, item_.get(), exported)) return false;
    if (!bus.registerObject(SniMenuObject::Path, menu_.get(), exported) || !bus.registerService(service_)) {
      bus.unregisterObject(SniMenuObject::Path);
      bus.unregisterObject(SniItemObject::Path);
      return false;
    }
    shown_ = true;
  }
  RegisterWithWatcher();
  return true;
}

void StatusNotifierItem::Hide() {
  if (!shown_) return;
  shown_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(service_);
  bus.unregisterObject(SniMenuObject::Path);
  bus.unregisterObject(SniItemObject::Path);
}

void StatusNotifierItem::RegisterWithWatcher() {
  QDBusMessage call = QDBusMessage::createMethodCall(WatcherService, "/StatusNotifierWatcher", WatcherService, "RegisterStatusNotifierItem");
  call << service_;
  QDBusConnection::sessionBus().asyncCall(call);
}

// Asked with a short timeout: a watcher that does not answer is no host.
bool StatusNotifierItem::HostRegistered() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(WatcherService)) return false;
  QDBusMessage get = QDBusMessage::createMethodCall(WatcherService, "/StatusNotifierWatcher",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << WatcherService << QString("IsStatusNotifierHostRegistered");
  const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

}  // namespace kel
