// The request over the session bus: the running copy owns a well-known name
// and offers one method, Show, with no arguments. A later copy queues for the
// name, and the bus hands it over when the copy that owns it goes.
#include "showrequest.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QPointer>

#include "logging.h"
#include "queuedshow.h"

namespace kel {
namespace {

constexpr const char* Service = "org.kelvorane.Kelvorane";
constexpr const char* Path = "/org/kelvorane/Kelvorane";
constexpr const char* Interface = "org.kelvorane.Kelvorane";
constexpr int AnswerWithinMs = 2000;

// The object on the bus. Anything else a caller sends (other methods, Show
// with arguments, properties) is refused by the bus library; Show itself
// reads nothing from the caller and only asks for the window, at most once
// until that has been done.
class ShowService final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kelvorane.Kelvorane")

 public:
  ShowService(QObject* owner, std::function<void()> show) : QObject(owner), show_(std::move(show)) {}

 public slots:
  Q_SCRIPTABLE void Show() { show_.Request(this); }

 private:
  QueuedShow show_;
};

}  // namespace

bool AskRunningProgramToShow() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()->isServiceRegistered(Service)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "Show");
  return bus.call(call, QDBus::Block, AnswerWithinMs).type() == QDBusMessage::ReplyMessage;
}

bool ListenForShowRequests(QObject* owner, std::function<void()> show) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  auto* service = new ShowService(owner, std::move(show));
  const auto queued = [&bus] {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        Service, QDBusConnectionInterface::QueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) qCDebug(lcShow) << "the bus refused" << Service << reply.error().message();
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceQueued) {
      qCDebug(lcShow) << "another copy has" << Service << "; this one waits for it";
    }
    return reply.isValid() && reply.value() != QDBusConnectionInterface::ServiceNotRegistered;
  };
  if (!bus.registerObject(Path, service, QDBusConnection::ExportScriptableSlots) || !queued()) {
    bus.unregisterObject(Path);
    delete service;
    return false;
  }
  QObject::connect(service, &QObject::destroyed, [] {
    QDBusConnection b = QDBusConnection::sessionBus();
    b.unregisterService(Service);
    b.unregisterObject(Path);
  });
  return true;
}

}  // namespace kel

#include "showrequest.moc"
