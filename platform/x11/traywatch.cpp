#include <xcb/xcb_atom.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <cstring>
#include <optional>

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
  SelectionOwnerWatch(xcb_connection_t* c, int screen, std::function<void()> changed)
      : c_(c), root_(QtRoot()), changed_(std::move(changed)) {
    // Asked now, answered by the time the owner is first wanted: no wait at start.
    const Reply<char> name(xcb_atom_name_by_screen("_NET_SYSTEM_TRAY", static_cast<std::uint8_t>(screen)));
    if (name) selectionCookie_ = Intern(name.get());
    managerCookie_ = Intern("MANAGER");
    rootCookie_ = xcb_get_window_attributes(c_, root_);
    xcb_flush(c_);
    QCoreApplication::instance()->installNativeEventFilter(this);
    QMetaObject::invokeMethod(this, [this] { Start(); }, Qt::QueuedConnection);
  }
  ~SelectionOwnerWatch() override {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (started_) return;
    // Answers nobody will read are not kept.
    if (selectionCookie_) xcb_discard_reply(c_, selectionCookie_->sequence);
    xcb_discard_reply(c_, managerCookie_.sequence);
    xcb_discard_reply(c_, rootCookie_.sequence);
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
    if (selectionCookie_) selection_ = Interned(*selectionCookie_);
    manager_ = Interned(managerCookie_);
    auto root = Own(xcb_get_window_attributes_reply(c_, rootCookie_, nullptr));
    const std::uint32_t wanted = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    if (root && (root->your_event_mask & wanted) != wanted) {
      const std::uint32_t mask = root->your_event_mask | wanted;
      xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    }
    FollowOwner();
  }

  xcb_intern_atom_cookie_t Intern(const char* name) {
    return xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  }
  xcb_atom_t Interned(xcb_intern_atom_cookie_t cookie) {
    auto atom = Own(xcb_intern_atom_reply(c_, cookie, nullptr));
    return atom ? atom->atom : xcb_atom_t{XCB_NONE};
  }

  void FollowOwner() {
    if (selection_ == XCB_NONE) return;
    auto r = Own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    owner_ = r ? r->owner : xcb_window_t{XCB_NONE};
    if (owner_ != XCB_NONE) {
      // Another client's window: what Qt's connection hears of it is only this.
      const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &mask);
    }
    xcb_flush(c_);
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
  xcb_window_t root_;
  std::function<void()> changed_;
  std::optional<xcb_intern_atom_cookie_t> selectionCookie_;
  xcb_intern_atom_cookie_t managerCookie_{};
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
  return std::make_unique<SelectionOwnerWatch>(c, QtScreen(), std::move(changed));
}

}  // namespace kel
