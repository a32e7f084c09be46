#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include "x11.h"

namespace kel {
namespace {

// Follows the owner of the screen's tray selection on Qt's own connection,
// from the events Qt reads anyway, at no cost while nothing changes: a new
// tray announces itself with a MANAGER message on the root window, and the
// old one's window is destroyed when it goes. What Qt's connection listens
// to on the root window is kept; only the structure changes are added.
class SelectionOwnerWatch final : public XEmbedTrayWatch, private QAbstractNativeEventFilter {
 public:
  SelectionOwnerWatch(xcb_connection_t* c, Atoms& atoms, std::function<void()> changed)
      : c_(c), atoms_(atoms), root_(QtRoot()), changed_(std::move(changed)) {
    // Asked now (as the atoms are), answered by the time the owner is first
    // wanted: no wait at start.
    rootCookie_ = xcb_get_window_attributes(c_, root_);
    xcb_flush(c_);
    QCoreApplication::instance()->installNativeEventFilter(this);
    QMetaObject::invokeMethod(this, [this] { Start(); }, Qt::QueuedConnection);
  }
  ~SelectionOwnerWatch() override {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    // An answer nobody will read is not kept.
    if (!started_) xcb_discard_reply(c_, rootCookie_.sequence);
  }

  xcb_window_t Owner() override {
    Start();
    return owner_;
  }

 private:
  // The answers to what the constructor asked: the selection's atom, and the
  // root window's mask with the structure changes added.
  void Start() {
    if (started_) return;
    started_ = true;
    selection_ = atoms_[Atoms::SystemTray];
    manager_ = atoms_[Atoms::Manager];
    auto root = Answered(xcb_get_window_attributes_reply, c_, rootCookie_, "asking what the root window's events are");
    const std::uint32_t wanted = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (root && (root->your_event_mask & wanted) != wanted) {
      const std::uint32_t mask = root->your_event_mask | wanted;
      xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    }
    FollowOwner();
  }

  void FollowOwner() {
    if (selection_ == XCB_NONE) return;
    const xcb_window_t was = owner_;
    auto r = Answered(xcb_get_selection_owner_reply, c_, xcb_get_selection_owner(c_, selection_), "asking who owns the tray selection");
    owner_ = r ? r->owner : xcb_window_t{XCB_NONE};
    if (owner_ != XCB_NONE) {
      // Another client's window: what Qt's connection hears of it is only
      // this. A tray gone already has left the selection (its successor
      // announces itself).
      const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      if (!CarriedOut(c_, xcb_change_window_attributes_checked(c_, owner_, XCB_CW_EVENT_MASK, &mask), "following the XEmbed tray's window")) {
        owner_ = XCB_NONE;
      }
    }
    xcb_flush(c_);
    if (owner_ != was) qCDebug(lcTray, "XEmbed tray: manager window 0x%x (was 0x%x)", owner_, was);
  }

  // Sees every event on Qt's connection, and lets Qt have each one.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const auto kind = e->response_type & 0x7f;
    if (kind != XCB_CLIENT_MESSAGE && kind != XCB_DESTROY_NOTIFY) return false;
    Start();
    bool changed = false;
    if (kind == XCB_CLIENT_MESSAGE) {
      const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
      changed = m->window == root_ && m->type == manager_ && selection_ != XCB_NONE && m->data.data32[1] == selection_;
    } else {
      changed = owner_ != XCB_NONE && reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == owner_;
    }
    if (changed && !reported_) {
      // From the event loop, once for a burst: the receiver may put up an
      // icon, which is no work for the middle of Qt's event handling.
      reported_ = true;
      QMetaObject::invokeMethod(
          this,
          [this] {
            reported_ = false;
            FollowOwner();
            changed_();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

  xcb_connection_t* c_;
  Atoms& atoms_;
  xcb_window_t root_;
  std::function<void()> changed_;
  xcb_get_window_attributes_cookie_t rootCookie_{};
  bool started_ = false;
  bool reported_ = false;
  xcb_window_t owner_ = XCB_NONE;
  xcb_atom_t selection_ = XCB_NONE;
  xcb_atom_t manager_ = XCB_NONE;
};

}  // namespace

std::unique_ptr<XEmbedTrayWatch> WatchXEmbedTray(std::function<void()> changed) {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  return std::make_unique<SelectionOwnerWatch>(c, *QtAtoms(), std::move(changed));
}

}  // namespace kel
