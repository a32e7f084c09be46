#include <xcb/xcb_atom.h>

#include <QSocketNotifier>

#include "x11.h"

namespace kel {
namespace {

// Follows the owner of the screen's tray selection on a connection of its
// own, so that it neither changes what Qt's connection listens to nor costs
// anything while nothing changes: a new tray announces itself with a MANAGER
// message on the root window, and the old one's window is destroyed when it
// goes.
class SelectionOwnerWatch final : public XEmbedTrayWatch {
 public:
  SelectionOwnerWatch(std::unique_ptr<X11Display> display, std::function<void()> changed)
      : display_(std::move(display)),
        c_(display_->Connection()),
        changed_(std::move(changed)),
        notifier_(xcb_get_file_descriptor(c_), QSocketNotifier::Read) {
    const Reply<char> name(xcb_atom_name_by_screen("_NET_SYSTEM_TRAY", static_cast<std::uint8_t>(display_->Screen())));
    selection_ = name ? display_->Atom(name.get()) : xcb_atom_t{XCB_NONE};
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, display_->Root(), XCB_CW_EVENT_MASK, &mask);
    FollowOwner();
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    Drain();
  }

  bool Present() const override { return owner_ != XCB_NONE; }

 private:
  void FollowOwner() {
    auto r = Own(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    owner_ = r ? r->owner : xcb_window_t{XCB_NONE};
    if (owner_ == XCB_NONE) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }

  void Drain() {
    bool changed = false;
    while (auto e = Own(xcb_poll_for_event(c_))) {
      const auto type = e->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e.get());
        changed |= m->type == display_->Ewmh().MANAGER && m->data.data32[1] == selection_;
      } else if (type == XCB_DESTROY_NOTIFY) {
        changed |= reinterpret_cast<const xcb_destroy_notify_event_t*>(e.get())->window == owner_;
      }
    }
    if (xcb_connection_has_error(c_)) {
      notifier_.setEnabled(false);
      owner_ = XCB_NONE;
    }
    if (!changed) return;
    FollowOwner();
    // Events that came while the owner was asked for are already queued.
    while (auto e = Own(xcb_poll_for_queued_event(c_))) {
    }
    changed_();
  }

  std::unique_ptr<X11Display> display_;
  xcb_connection_t* c_;
  std::function<void()> changed_;
  QSocketNotifier notifier_;
  xcb_window_t owner_ = XCB_NONE;
  xcb_atom_t selection_ = XCB_NONE;
};

}  // namespace

std::unique_ptr<XEmbedTrayWatch> WatchXEmbedTray(std::function<void()> changed) {
  std::unique_ptr<X11Display> display = QtEwmh() ? X11Display::Open() : nullptr;
  if (!display) return nullptr;
  return std::make_unique<SelectionOwnerWatch>(std::move(display), std::move(changed));
}

}  // namespace kel
