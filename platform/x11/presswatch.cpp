#include <xcb/xinput.h>

#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <algorithm>
#include <optional>
#include <string_view>

#include "x11.h"

namespace kel {
namespace {

// Raw presses, selected on the root window of a connection of the program's
// own (kept from one watch to the next): they come whoever the press goes
// to, and take nothing from the window manager.
class PressWatch final : public QObject {
 public:
  PressWatch(std::shared_ptr<X11Display> display, const xcb_setup_t* own, std::uint8_t opcode,
             std::function<void(unsigned long)> pressed)
      : display_(std::move(display)),
        c_(display_->Connection()),
        ownBase_(own->resource_id_base),
        ownMask_(own->resource_id_mask),
        opcode_(opcode),
        pressed_(std::move(pressed)),
        notifier_(xcb_get_file_descriptor(c_), QSocketNotifier::Read) {
    wmState_ = (*QtAtoms())[Atoms::WmState];
    // Presses from an earlier watch's time are not this one's.
    Answered(xcb_get_input_focus_reply, c_, xcb_get_input_focus(c_), "waiting for the server");
    while (Own(xcb_poll_for_event(c_))) {
    }
    if (ShellOutsideTheXServer()) CatchPressesOutside();
    Select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  }
  ~PressWatch() override {
    if (xcb_connection_has_error(c_)) return;
    Select(0);
    // The connection outlives the watch: so would the catcher.
    if (catcher_ != XCB_NONE) {
      xcb_destroy_window(c_, catcher_);
      xcb_flush(c_);
    }
  }

 private:
  void Select(std::uint32_t events) {
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, events};
    xcb_input_xi_select_events(c_, display_->Root(), 1, &select.head);
    xcb_flush(c_);
  }

  // GNOME Shell on Wayland: the bare desktop, the top bar and the shell's
  // other parts are the compositor's own, and XWayland hears of no press on
  // them (on X11 the shell's stage is an X window, pressed on as any other).
  bool ShellOutsideTheXServer() {
    if (!WindowManagerIsMutter()) return false;
    // XWayland names its input devices after itself.
    auto devices = Answered(xcb_input_xi_query_device_reply, c_, xcb_input_xi_query_device(c_, XCB_INPUT_DEVICE_ALL),
                            "asking for the input devices");
    if (!devices) return false;
    for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem; xcb_input_xi_device_info_next(&it)) {
      const auto length = static_cast<std::size_t>(xcb_input_xi_device_info_name_length(it.data));
      const std::string_view name(xcb_input_xi_device_info_name(it.data), length);
      if (name.starts_with("xwayland-")) return true;
    }
    return false;
  }

  // A transparent window over the whole screen, below the program's own
  // (which were mapped before it) and, as an override-redirect window under
  // Mutter, above the shell's top bar: a press anywhere outside the program's
  // windows lands on it, and is taken for one on the bare desktop. It keeps
  // the press from the window beneath, as a click outside the shell's own
  // menus does; another program's X window pressed on is told to the
  // receiver, which has it activated.
  void CatchPressesOutside() {
    const xcb_screen_t* screen = display_->Ewmh().screens[display_->Screen()];
    xcb_visualid_t visual = XCB_NONE;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem && visual == XCB_NONE; xcb_depth_next(&depths)) {
      if (depths.data->depth != 32 || xcb_depth_visuals_length(depths.data) == 0) continue;
      visual = xcb_depth_visuals(depths.data)->visual_id;
    }
    if (visual == XCB_NONE) return;
    const xcb_colormap_t colours = xcb_generate_id(c_);
    xcb_create_colormap(c_, XCB_COLORMAP_ALLOC_NONE, colours, screen->root, visual);
    catcher_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {0, 0, 1, colours};  // transparent, no border, override-redirect
    xcb_create_window(c_, 32, catcher_, screen->root, 0, 0, screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
    xcb_free_colormap(c_, colours);
    ShowCatcher(true);
    // A box of the program's, which the window manager manages, would lie
    // beneath it: it is out of the way while one is open.
    qApp->installEventFilter(this);
  }

  void ShowCatcher(bool shown) {
    if (shown) {
      const std::uint32_t below = XCB_STACK_MODE_BELOW;
      xcb_configure_window(c_, catcher_, XCB_CONFIG_WINDOW_STACK_MODE, &below);
      xcb_map_window(c_, catcher_);
    } else {
      xcb_unmap_window(c_, catcher_);
    }
    xcb_flush(c_);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowBlocked) ShowCatcher(false);
    if (event->type() == QEvent::WindowUnblocked && !QApplication::activeModalWidget()) ShowCatcher(true);
    return QObject::eventFilter(watched, event);
  }

  void Drain() {
    std::optional<xcb_window_t> elsewhere;
    while (auto e = Own(xcb_poll_for_event(c_))) {
      const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e.get());
      // Buttons 1 to 3; the wheel's "buttons" are not presses.
      if ((e->response_type & 0x7f) == XCB_GE_GENERIC && ge->extension == opcode_ && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS &&
          reinterpret_cast<const xcb_input_raw_button_press_event_t*>(e.get())->detail <= 3) {
        if (auto on = PressedOn()) elsewhere = on;
      }
    }
    if (xcb_connection_has_error(c_)) notifier_.setEnabled(false);
    // From the event loop: the receiver may end this watch.
    if (elsewhere) QMetaObject::invokeMethod(this, [this, on = *elsewhere] { pressed_(on); }, Qt::QueuedConnection);
  }

  bool Ours(xcb_window_t w) const { return (w & ~ownMask_) == ownBase_; }

  bool HasWmState(xcb_window_t w) {
    // Another client's window, which may be gone: so may every one below.
    auto r = Answered(xcb_get_property_reply, c_, xcb_get_property(c_, 0, w, wmState_, XCB_ATOM_ANY, 0, 0), "reading WM_STATE");
    return r && r->type != XCB_NONE;
  }

  // The application window in a window manager's frame (the frame itself for
  // a window that has none), searched two levels down.
  xcb_window_t ClientOf(xcb_window_t w, int depth = 2) {
    if (HasWmState(w)) return w;
    if (depth == 0) return XCB_NONE;
    auto tree = Answered(xcb_query_tree_reply, c_, xcb_query_tree(c_, w), "asking for a window's children");
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (xcb_window_t client = ClientOf(children[i], depth - 1)) return client;
    }
    return XCB_NONE;
  }

  bool IsDock(xcb_window_t w) {
    xcb_ewmh_connection_t& ewmh = display_->Ewmh();
    xcb_ewmh_get_atoms_reply_t types{};
    xcb_generic_error_t* error = nullptr;
    if (!xcb_ewmh_get_wm_window_type_reply(&ewmh, xcb_ewmh_get_wm_window_type(&ewmh, w), &types, &error)) {
      LogError(error, "asking for a window's type");
      return false;
    }
    const bool dock = std::find(types.atoms, types.atoms + types.atoms_len, ewmh._NET_WM_WINDOW_TYPE_DOCK) != types.atoms + types.atoms_len;
    xcb_ewmh_get_atoms_reply_wipe(&types);
    return dock;
  }

  // The application window at a place on the screen beneath the catcher,
  // found by its frame (Mutter stacks override-redirect windows above all it
  // manages, whatever the X stacking says); none for the bare desktop,
  // nothing for a panel.
  std::optional<xcb_window_t> BeneathCatcher(QPoint at) {
    auto tree = Answered(xcb_query_tree_reply, c_, xcb_query_tree(c_, display_->Root()), "asking for the top-level windows");
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<TopLevel> topDown;
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
      const xcb_window_t w = children[i];
      if (w == catcher_) continue;
      TopLevel t;
      t.ours = Ours(w);
      // Another client's window, which may be gone.
      auto a = Answered(xcb_get_window_attributes_reply, c_, xcb_get_window_attributes(c_, w), "asking for a window's state");
      auto g = Answered(xcb_get_geometry_reply, c_, xcb_get_geometry(c_, w), "asking for a window's place");
      t.shown = a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
      if (t.shown) t.frame = QRect(g->x, g->y, g->width, g->height);
      // Only where it matters: the windows that lie at the place.
      if (t.shown && !t.ours && t.frame.contains(at)) {
        t.client = ClientOf(w);
        t.ours = t.client != XCB_NONE && Ours(t.client);
        t.dock = t.client != XCB_NONE && IsDock(t.client);
      }
      topDown.push_back(t);
    }
    return PressedAmong(topDown, at);
  }

  // The application window under the pointer (none for the bare desktop or
  // an unmanaged window) when it is another program's and not a panel.
  std::optional<xcb_window_t> PressedOn() {
    auto pointer = Answered(xcb_query_pointer_reply, c_, xcb_query_pointer(c_, display_->Root()), "asking where the pointer is");
    if (!pointer) return std::nullopt;
    const xcb_window_t top = pointer->child;
    if (top == XCB_NONE) return XCB_NONE;
    if (top == catcher_) return BeneathCatcher(QPoint(pointer->root_x, pointer->root_y));
    if (Ours(top)) return std::nullopt;
    const xcb_window_t client = ClientOf(top);
    if (client != XCB_NONE && Ours(client)) return std::nullopt;
    if (IsDock(client != XCB_NONE ? client : top)) return std::nullopt;
    return client;
  }

  std::shared_ptr<X11Display> display_;
  xcb_connection_t* c_;
  std::uint32_t ownBase_;
  std::uint32_t ownMask_;
  std::uint8_t opcode_;
  std::function<void(unsigned long)> pressed_;
  QSocketNotifier notifier_;
  xcb_atom_t wmState_ = XCB_NONE;
  xcb_window_t catcher_ = XCB_NONE;  // goes with the connection
};

}  // namespace

std::optional<xcb_window_t> PressedAmong(const std::vector<TopLevel>& topDown, QPoint at) {
  for (const TopLevel& t : topDown) {
    // Mutter's own windows over the screen have no client: what lies beneath counts.
    if (!t.shown || t.ours || !t.frame.contains(at) || t.client == XCB_NONE) continue;
    if (t.dock) return std::nullopt;
    return t.client;
  }
  return XCB_NONE;
}

std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long)> pressed) {
  xcb_ewmh_connection_t* qt = QtEwmh();
  std::shared_ptr<X11Display> display = qt ? X11Display::ForPresses() : nullptr;
  if (!display) return nullptr;
  xcb_connection_t* c = display->Connection();
  const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
  // Asked once for the connection (which has to say what it speaks before
  // it selects the events).
  static std::optional<bool> xi2;
  static std::weak_ptr<X11Display> askedOn;
  if (askedOn.lock() != display) {
    askedOn = display;
    auto version = xi && xi->present ? Answered(xcb_input_xi_query_version_reply, c, xcb_input_xi_query_version(c, 2, 0), "asking for XInput 2")
                                     : nullptr;
    xi2 = version && version->major_version >= 2;
    if (!*xi2) qCDebug(lcX11) << "no XInput 2: presses on other programs' windows are not heard";
  }
  if (!*xi2) return nullptr;
  const std::uint8_t opcode = xi->major_opcode;
  return std::make_unique<PressWatch>(std::move(display), xcb_get_setup(qt->connection), opcode, std::move(pressed));
}

}  // namespace kel
