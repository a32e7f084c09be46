#include "sessionlock.h"

#include <xcb/screensaver.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QPointer>
#include <set>
#include <vector>

#include "x11.h"

namespace kel {
namespace {

constexpr const char* ScreenSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* ScreenSaverPath = "/org/freedesktop/ScreenSaver";
// The first question is asked while the program waits for its answer (at
// its first showing): a service that does not answer at once counts as none
// until it does.
constexpr int FirstAnswerMs = 250;
constexpr int AnswerMs = 5000;

// The session bus's screen saver, followed from the first question on: its
// ActiveChanged signal, and GetActive asked again whenever the service gets
// a new owner. Nothing is sent while nothing changes.
class BusScreenSaver final : public QObject {
  Q_OBJECT

 public:
  explicit BusScreenSaver(std::function<void()> changed, QObject* parent)
      : QObject(parent),
        changed_(std::move(changed)),
        bus_(QDBusConnection::sessionBus()),
        owner_(ScreenSaverService, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    if (!bus_.isConnected()) return;
    // Any path: KDE sends it on two.
    bus_.connect(ScreenSaverService, QString(), ScreenSaverService, "ActiveChanged", this, SLOT(ActiveChanged(bool)));
    connect(&owner_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this](const QString&, const QString&, const QString& now) {
      Set(false);
      if (!now.isEmpty()) Ask();
    });
    Take(bus_.call(GetActive(), QDBus::Block, FirstAnswerMs));
  }

  bool Active() const { return active_; }

 private slots:
  void ActiveChanged(bool active) { Set(active); }

 private:
  static QDBusMessage GetActive() {
    return QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService, "GetActive");
  }
  void Ask() {
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(GetActive(), AnswerMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
      call->deleteLater();
      Take(call->reply());
    });
  }
  // An error (no such service, or one without GetActive) says nothing.
  void Take(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) Set(reply.arguments().constFirst().toBool());
  }
  void Set(bool active) {
    if (active == active_) return;
    active_ = active;
    changed_();
  }

  std::function<void()> changed_;
  QDBusConnection bus_;
  QDBusServiceWatcher owner_;
  bool active_ = false;
};

class LockWatch;

// What tells the lock, made at its first use and kept for the program's life:
// the X server asked each time (one round trip on Qt's connection), the bus's
// answer as last heard. Changes are heard from the X server's events on Qt's
// connection: the extension's notification of the server's saver, and
// xscreensaver's change of its status property on the root window (which
// Qt's connection listens to for properties already).
class SessionLock final : public QObject, private QAbstractNativeEventFilter {
 public:
  static SessionLock& Get() {
    static QPointer<SessionLock> lock;
    if (!lock) lock = new SessionLock(qApp);
    return *lock;
  }

  bool Locked() { return XLocked() || (bus_ && bus_->Active()); }

  void Add(LockWatch* w) {
    watches_.insert(w);
    if (c_ && saverEvent_ && !saverSelected_) {
      saverSelected_ = true;
      xcb_screensaver_select_input(c_, root_, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
      xcb_flush(c_);
    }
  }
  void Remove(LockWatch* w) { watches_.erase(w); }

 private:
  explicit SessionLock(QObject* parent) : QObject(parent), c_(QtConnection()) {
    if (Atoms* atoms = c_ ? QtAtoms() : nullptr) {
      root_ = QtRoot();
      status_ = (*atoms)[Atoms::ScreenSaverStatus];
      version_ = (*atoms)[Atoms::ScreenSaverVersion];
      lock_ = (*atoms)[Atoms::Lock];
      blank_ = (*atoms)[Atoms::Blank];
      const xcb_query_extension_reply_t* saver = xcb_get_extension_data(c_, &xcb_screensaver_id);
      if (saver && saver->present) saverEvent_ = static_cast<std::uint8_t>(saver->first_event + XCB_SCREENSAVER_NOTIFY);
      QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bus_ = new BusScreenSaver([this] { Recheck(); }, this);
  }
  // Made a child of the application, so gone with it: its filters then go too.
  ~SessionLock() override {
    if (QCoreApplication* app = QCoreApplication::instance(); app && c_) app->removeNativeEventFilter(this);
  }

  // The server's own saver on, or xscreensaver's status saying it blanks
  // or locks while it runs: a status left behind by one that was ended
  // says nothing.
  bool XLocked() {
    if (!c_) return false;
    const auto statusCookie = xcb_get_property(c_, 0, root_, status_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    std::optional<xcb_screensaver_query_info_cookie_t> infoCookie;
    if (saverEvent_) infoCookie = xcb_screensaver_query_info(c_, root_);
    bool locked = false;
    if (auto status = Answered(xcb_get_property_reply, c_, statusCookie, "asking for xscreensaver's status");
        status && status->format == 32 && xcb_get_property_value_length(status.get()) >= 4) {
      const auto first = *static_cast<const std::uint32_t*>(xcb_get_property_value(status.get()));
      locked = first != XCB_NONE && (first == lock_ || first == blank_);
    }
    if (locked) locked = XScreenSaverRuns();
    if (infoCookie) {
      auto info = Answered(xcb_screensaver_query_info_reply, c_, *infoCookie, "asking for the screen saver's state");
      locked = locked || (info && (info->state == XCB_SCREENSAVER_STATE_ON || info->state == XCB_SCREENSAVER_STATE_CYCLE));
    }
    return locked;
  }

  // xscreensaver's daemon has a window of its own on the root window that
  // names its version; the windows are asked all at once.
  bool XScreenSaverRuns() {
    auto tree = Answered(xcb_query_tree_reply, c_, xcb_query_tree(c_, root_), "listing the top-level windows");
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_get_property_cookie_t> cookies;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      cookies.push_back(xcb_get_property(c_, 0, children[i], version_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    }
    bool runs = false;
    for (const auto& cookie : cookies) {
      // A window gone meanwhile is an error, taken here.
      auto named = Answered(xcb_get_property_reply, c_, cookie, "asking a window for xscreensaver's version");
      runs = runs || (named && named->type != XCB_NONE);
    }
    return runs;
  }

  void Recheck();

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (watches_.empty() || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const auto kind = e->response_type & 0x7f;
    bool changed = saverEvent_ && kind == saverEvent_;
    if (kind == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      changed = p->window == root_ && p->atom == status_;
    }
    if (changed && !due_) {
      // From the event loop, once for a burst: a watch may hide a window.
      due_ = true;
      QMetaObject::invokeMethod(this, [this] { Recheck(); }, Qt::QueuedConnection);
    }
    return false;
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t status_ = XCB_NONE, version_ = XCB_NONE, lock_ = XCB_NONE, blank_ = XCB_NONE;
  std::uint8_t saverEvent_ = 0;  // 0 without the extension
  bool saverSelected_ = false;
  bool due_ = false;
  BusScreenSaver* bus_ = nullptr;
  std::set<LockWatch*> watches_;
};

class LockWatch final : public QObject {
 public:
  explicit LockWatch(std::function<void(bool)> changed) : changed_(std::move(changed)), lock_(&SessionLock::Get()) {
    locked_ = lock_->Locked();
    lock_->Add(this);
  }
  ~LockWatch() override {
    if (lock_) lock_->Remove(this);
  }

  void Tell(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    // On the stack: the one told may end this watch.
    const auto changed = changed_;
    changed(locked);
  }

 private:
  std::function<void(bool)> changed_;
  QPointer<SessionLock> lock_;
  bool locked_ = false;
};

// A watch told may end others (or itself): each is looked for again first.
void SessionLock::Recheck() {
  due_ = false;
  if (watches_.empty()) return;
  const bool locked = Locked();
  const std::set<LockWatch*> told = watches_;
  for (LockWatch* w : told) {
    if (watches_.count(w)) w->Tell(locked);
  }
}

}  // namespace

bool LinuxSessionLocked() { return SessionLock::Get().Locked(); }

std::unique_ptr<QObject> WatchLinuxSessionLock(std::function<void(bool)> changed) {
  return std::make_unique<LockWatch>(std::move(changed));
}

}  // namespace kel

#include "sessionlock.moc"
