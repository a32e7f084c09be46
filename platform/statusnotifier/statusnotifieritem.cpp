/*
 * Puts the tray item and its menu on the session bus and asks the StatusNotifier watcher to list
 * them. Show() exports the objects and the service name once, then registers with the watcher on
 * each call; Hide() undoes the export and drops a registration still unanswered. Whether a host is
 * registered is a separate question that needs no exported item. Replies arrive from the event
 * loop, and silence is told apart from refusal so that the caller can ask again later.
 */
#include "statusnotifieritem.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <memory>

#include "itemobject.h"
#include "logging.h"
#include "menuobject.h"

namespace kel {

const QString StatusNotifierItem::WatcherService = "org.kde.StatusNotifierWatcher";

// The process id keeps the names of two running copies apart.
StatusNotifierItem::StatusNotifierItem()
    : service_(QString("org.kde.StatusNotifierItem-%1-1").arg(getpid())),
      item_(std::make_unique<SniItemObject>(*this)),
      menu_(std::make_unique<SniMenuObject>()) {
  // Comes before any export: Qt D-Bus can only marshal custom types that are registered with it.
  RegisterWireTypes();
}

StatusNotifierItem::~StatusNotifierItem() { Hide(); }

// When the item is already shown, only its content is updated and the registration repeated, which
// is how a newly started watcher learns of it. After a failed export shown_ stays false, so the
// next call tries the export again.
void StatusNotifierItem::Show(const QIcon& icon, const QString& tip, QMenu* menu, std::function<void(Registration)> answered) {
  item_->Set(icon, tip);
  menu_->Set(menu);
  if (!shown_) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    constexpr auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties;
    const bool onBus = bus.isConnected() && bus.registerObject(SniItemObject::Path, item_.get(), exported);
    // The name comes last, so whoever sees it on the bus finds both objects in place, and a
    // failure never leaves a name to give back.
    if (!onBus || !bus.registerObject(SniMenuObject::Path, menu_.get(), exported) || !bus.registerService(service_)) {
      bus.unregisterObject(SniMenuObject::Path);
      if (onBus) bus.unregisterObject(SniItemObject::Path);
      // Refused by the bus itself, said from the event loop as a watcher would.
      qCDebug(lcSni) << "the session bus" << (bus.isConnected() ? "refused the item's objects or name" : "is not there")
                     << bus.lastError().name() << bus.lastError().message();
      QMetaObject::invokeMethod(this, [answered = std::move(answered)] { answered(Registration::Refused); }, Qt::QueuedConnection);
      return;
    }
    shown_ = true;
  }
  RegisterWithWatcher(std::move(answered));
}

void StatusNotifierItem::SetTipText(const QString& text) { item_->SetTipText(text); }

void StatusNotifierItem::Hide() {
  // Deletes the waiting call, if there is one, so its callback does not run after the item is
  // hidden. This comes before the check of shown_, whatever the state.
  pending_.reset();
  if (!shown_) return;
  shown_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(service_);
  bus.unregisterObject(SniMenuObject::Path);
  bus.unregisterObject(SniItemObject::Path);
}

namespace {

QDBusMessage WatcherCall(const QString& interface, const QString& method) {
  QDBusMessage call = QDBusMessage::createMethodCall(StatusNotifierItem::WatcherService, "/StatusNotifierWatcher", interface, method);
  // A watcher that is not running is not started for the question.
  call.setAutoStartService(false);
  return call;
}

// Calls answered(reply) when the call is answered or its time is up, from
// the event loop, unless the returned watcher is deleted first.
QDBusPendingCallWatcher* Send(const QDBusMessage& call, QObject* context, std::function<void(const QDBusMessage&)> answered,
                              int timeoutMs = StatusNotifierItem::AnswerMs) {
  // When the time is up, Qt finishes the call itself with an error reply, so a silent watcher
  // still reaches answered().
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, timeoutMs), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [answered = std::move(answered)](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    answered(w->reply());
  });
  return watcher;
}

// Silence arrives as an error message too, and only its name tells it from a real refusal. Other
// errors, such as no service owning the watcher's name, count as an answer.
bool NoAnswer(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
          reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"));
}

}  // namespace

void StatusNotifierItem::RegisterWithWatcher(std::function<void(Registration)> answered) {
  QDBusMessage call = WatcherCall(WatcherService, "RegisterStatusNotifierItem");
  call << service_;
  // Has no parent because pending_ owns it. A registration still waiting is deleted here, and its
  // caller hears nothing more.
  pending_.reset(Send(call, nullptr, [this, answered = std::move(answered)](const QDBusMessage& reply) {
    // Ownership is given up before answered() runs: the callback may call Hide() or Show(), whose
    // reset() would otherwise delete the watcher while its signal is being handled.
    pending_.release();  // the watcher deletes itself
    if (reply.type() == QDBusMessage::ReplyMessage) {
      qCDebug(lcSni) << "the watcher listed the item" << service_;
      answered(Registration::Accepted);
    } else {
      qCDebug(lcSni) << "the watcher" << (NoAnswer(reply) ? "did not answer" : "refused") << "the item's registration:" << reply.errorName()
                     << reply.errorMessage();
      answered(NoAnswer(reply) ? Registration::NoAnswer : Registration::Refused);
    }
  }));
}

// The call waits for a late answer; the caller hears of silence when the
// usual time is up, and of the answer when it comes.
void StatusNotifierItem::AskHostRegistered(QObject* context, std::function<void(std::optional<bool>)> answered) {
  QDBusMessage get = WatcherCall("org.freedesktop.DBus.Properties", "Get");
  get << WatcherService << QString("IsStatusNotifierHostRegistered");
  // Shared by the reply handler and the timer below, and set once the caller has been told of
  // silence. A reply after AnswerMs gives nullopt first and then true or false; no reply at all
  // gives nullopt just once.
  auto silent = std::make_shared<bool>(false);
  QDBusPendingCallWatcher* call = Send(
      get, context,
      [answered, silent](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
          qCDebug(lcSni) << "asking the watcher whether a host is registered:" << reply.errorName() << reply.errorMessage();
        }
        if (NoAnswer(reply)) {
          if (!*silent) answered(std::nullopt);
          return;
        }
        // Only a boolean says yes: a watcher that answers with anything else
        // is not taken at its word.
        bool registered = false;
        // An error other than silence leaves registered false, so a missing watcher is reported as
        // no host.
        if (reply.type() == QDBusMessage::ReplyMessage) {
          // The signature is checked first, as a reply without arguments has no first() to read.
          const QVariant value = reply.signature() == QLatin1String("v")
                                     ? qvariant_cast<QDBusVariant>(reply.arguments().first()).variant()
                                     : QVariant();
          if (value.metaType().id() == QMetaType::Bool) {
            registered = value.toBool();
          } else {
            qCDebug(lcSni) << "the watcher's answer on a registered host is not a boolean:" << reply.signature()
                           << value.metaType().name();
          }
        }
        if (reply.type() == QDBusMessage::ReplyMessage) {
          qCDebug(lcSni) << (*silent ? "the watcher says late that a host is registered:" : "the watcher says a host is registered:") << registered;
        }
        answered(registered);
      },
      LateAnswerMs);
  // The call is the timer's context, so the timer ends with it when a reply was handled earlier or
  // the caller's context is gone.
  QTimer::singleShot(AnswerMs, call, [call, answered = std::move(answered), silent] {
    // The reply may be in while its finished signal is still to be delivered; that handler then
    // gives the only answer.
    if (call->isFinished()) return;
    qCDebug(lcSni) << "the watcher has not said within" << AnswerMs << "ms whether a host is registered";
    *silent = true;
    answered(std::nullopt);
  });
}

}  // namespace kel
