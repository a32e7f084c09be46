#include "x11window.h"

#include <QGuiApplication>
#include <QMargins>
#include <QSocketNotifier>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#ifdef KELVORANE_HAVE_XCB
#include <xcb/xcb.h>
#ifdef KELVORANE_HAVE_XINPUT
#include <xcb/xinput.h>
#endif
#ifdef KELVORANE_HAVE_PRESENT
#include <poll.h>
#include <xcb/present.h>

#include <chrono>
#endif

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#endif

namespace kel {

#ifdef KELVORANE_HAVE_XCB
namespace {

xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// A connection of the program's own to the display, beside Qt's; nullptr
// when the display does not accept it.
xcb_connection_t* OwnConnection() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c) == 0) return c;
  xcb_disconnect(c);
  return nullptr;
}

// A request about a window to the window manager: a client message to the
// root window.
void AskWindowManager(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::uint32_t first = 0) {
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = type;
  ev.data.data32[0] = first;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
}

xcb_window_t SelectionOwner(xcb_connection_t* c, xcb_atom_t selection) {
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const xcb_window_t owner = r ? r->owner : xcb_window_t{XCB_NONE};
  std::free(r);
  return owner;
}

// The frame the window manager will put around the window (left, right,
// top, bottom), asked for before mapping; empty when it does not answer.
std::optional<QMargins> RequestedFrameExtents(xcb_connection_t* c, xcb_window_t window) {
  static const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  static const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  AskWindowManager(c, window, request);
  // The answer is a property on the window; a window manager sets it at once.
  for (int attempt = 0; attempt < 50; ++attempt) {
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    const bool found = r && r->format == 32 && xcb_get_property_value_length(r) == 16;
    if (found) {
      const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
      const QMargins m(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
      std::free(r);
      return m;
    }
    std::free(r);
    usleep(2000);
  }
  return std::nullopt;
}

// The selection that the notification area of the display's default screen
// owns.
QByteArray TraySelectionName() {
  const QByteArray display = qgetenv("DISPLAY");
  const auto dot = display.lastIndexOf('.');
  const auto colon = display.lastIndexOf(':');
  return "_NET_SYSTEM_TRAY_S" + (dot > colon ? display.mid(dot + 1) : QByteArray("0"));
}

// Follows the owner of the tray selection on a connection of its own, so that
// it neither changes what Qt's connection listens to nor costs anything while
// nothing changes: a new tray announces itself with a MANAGER message on the
// root window, and the old one's window is destroyed when it goes.
class XEmbedTrayWatch final : public QObject {
 public:
  XEmbedTrayWatch(xcb_connection_t* c, std::function<void()> changed)
      : c_(c), changed_(std::move(changed)), notifier_(xcb_get_file_descriptor(c), QSocketNotifier::Read) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    selection_ = Atom(c_, TraySelectionName().constData());
    manager_ = Atom(c_, "MANAGER");
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    FollowOwner();
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    Drain();
  }
  ~XEmbedTrayWatch() override { xcb_disconnect(c_); }

 private:
  void FollowOwner() {
    owner_ = SelectionOwner(c_, selection_);
    if (owner_ == XCB_NONE) return;
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, owner_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
  }

  void Drain() {
    bool changed = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      const auto type = e->response_type & 0x7f;
      if (type == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        changed |= m->type == manager_ && m->data.data32[1] == selection_;
      } else if (type == XCB_DESTROY_NOTIFY) {
        changed |= reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window == owner_;
      }
      std::free(e);
    }
    if (xcb_connection_has_error(c_)) notifier_.setEnabled(false);
    if (!changed) return;
    FollowOwner();
    // Events that came while the owner was asked for are already queued.
    while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_)) std::free(e);
    changed_();
  }

  xcb_connection_t* c_;
  std::function<void()> changed_;
  QSocketNotifier notifier_;
  xcb_window_t root_ = XCB_NONE;
  xcb_window_t owner_ = XCB_NONE;
  xcb_atom_t selection_ = XCB_NONE;
  xcb_atom_t manager_ = XCB_NONE;
};

#ifdef KELVORANE_HAVE_PRESENT
// The display's frame counter, asked on a connection of its own so that the
// answers do not go through Qt's event queue: a notification is asked for at
// the next frame, and waited for.
class FrameClock {
 public:
  static FrameClock* Get() {
    static const std::unique_ptr<FrameClock> clock = Make();
    return clock.get();
  }
  ~FrameClock() { xcb_disconnect(c_); }

  void Wait(xcb_window_t window) {
    if (window != selected_) {
      xcb_present_select_input(c_, xcb_generate_id(c_), window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
      selected_ = window;
    }
    const std::uint32_t serial = ++serial_;
    // The next frame: target 0 is past, so the first count that divides by 1.
    xcb_present_notify_msc(c_, window, serial, 0, 1, 0);
    xcb_flush(c_);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const auto* done = reinterpret_cast<const xcb_present_complete_notify_event_t*>(e);
        const bool ours = (e->response_type & 0x7f) == XCB_GE_GENERIC && done->extension == opcode_ &&
                          done->event_type == XCB_PRESENT_COMPLETE_NOTIFY && done->serial == serial;
        std::free(e);
        if (ours) return;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || xcb_connection_has_error(c_)) return;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }

 private:
  FrameClock(xcb_connection_t* c, std::uint8_t opcode) : c_(c), opcode_(opcode) {}

  static std::unique_ptr<FrameClock> Make() {
    xcb_connection_t* c = OwnConnection();
    if (!c) return nullptr;
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (!present || !present->present) {
      xcb_disconnect(c);
      return nullptr;
    }
    return std::unique_ptr<FrameClock>(new FrameClock(c, present->major_opcode));
  }

  xcb_connection_t* c_;
  std::uint8_t opcode_;
  xcb_window_t selected_ = XCB_NONE;
  std::uint32_t serial_ = 0;
};
#endif

#ifdef KELVORANE_HAVE_XINPUT
// Raw presses, selected on the root window of a connection of its own: they
// come whoever the press goes to, and take nothing from the window manager.
class PressWatch final : public QObject {
 public:
  PressWatch(xcb_connection_t* c, const xcb_setup_t* own, std::uint8_t opcode, std::function<void(unsigned long)> pressed)
      : c_(c),
        ownBase_(own->resource_id_base),
        ownMask_(own->resource_id_mask),
        opcode_(opcode),
        pressed_(std::move(pressed)),
        notifier_(xcb_get_file_descriptor(c), QSocketNotifier::Read) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    wmState_ = Atom(c_, "WM_STATE");
    windowType_ = Atom(c_, "_NET_WM_WINDOW_TYPE");
    dock_ = Atom(c_, "_NET_WM_WINDOW_TYPE_DOCK");
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    xcb_input_xi_select_events(c_, root_, 1, &select.head);
    xcb_flush(c_);
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
  }
  ~PressWatch() override { xcb_disconnect(c_); }

 private:
  void Drain() {
    std::optional<xcb_window_t> elsewhere;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
      const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
      // Buttons 1 to 3; the wheel's "buttons" are not presses.
      if ((e->response_type & 0x7f) == XCB_GE_GENERIC && ge->extension == opcode_ && ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS &&
          reinterpret_cast<const xcb_input_raw_button_press_event_t*>(e)->detail <= 3) {
        if (auto on = PressedOn()) elsewhere = on;
      }
      std::free(e);
    }
    if (xcb_connection_has_error(c_)) notifier_.setEnabled(false);
    // From the event loop: the receiver may end this watch.
    if (elsewhere) QMetaObject::invokeMethod(this, [this, on = *elsewhere] { pressed_(on); }, Qt::QueuedConnection);
  }

  bool Ours(xcb_window_t w) const { return (w & ~ownMask_) == ownBase_; }

  template <typename Reply>
  static std::unique_ptr<Reply, decltype(&std::free)> Owned(Reply* r) {
    return {r, &std::free};
  }

  bool HasWmState(xcb_window_t w) {
    auto r = Owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, wmState_, XCB_ATOM_ANY, 0, 0), nullptr));
    return r && r->type != XCB_NONE;
  }

  // The application window in a window manager's frame (the frame itself for
  // a window that has none), searched two levels down.
  xcb_window_t ClientOf(xcb_window_t w, int depth = 2) {
    if (HasWmState(w)) return w;
    if (depth == 0) return XCB_NONE;
    auto tree = Owned(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr));
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      if (xcb_window_t client = ClientOf(children[i], depth - 1)) return client;
    }
    return XCB_NONE;
  }

  bool IsDock(xcb_window_t w) {
    auto r = Owned(xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, windowType_, XCB_ATOM_ATOM, 0, 16), nullptr));
    if (!r || r->format != 32) return false;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    return std::find(types, types + n, dock_) != types + n;
  }

  // The application window under the pointer (none for the bare desktop or
  // an unmanaged window) when it is another program's and not a panel.
  std::optional<xcb_window_t> PressedOn() {
    auto pointer = Owned(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
    if (!pointer) return std::nullopt;
    const xcb_window_t top = pointer->child;
    if (top == XCB_NONE) return XCB_NONE;
    if (Ours(top)) return std::nullopt;
    const xcb_window_t client = ClientOf(top);
    if (client != XCB_NONE && Ours(client)) return std::nullopt;
    if (IsDock(client != XCB_NONE ? client : top)) return std::nullopt;
    return client;
  }

  xcb_connection_t* c_;
  std::uint32_t ownBase_;
  std::uint32_t ownMask_;
  std::uint8_t opcode_;
  std::function<void(unsigned long)> pressed_;
  QSocketNotifier notifier_;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t wmState_ = XCB_NONE;
  xcb_atom_t windowType_ = XCB_NONE;
  xcb_atom_t dock_ = XCB_NONE;
};
#endif

}  // namespace
#endif

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
#ifdef KELVORANE_HAVE_XCB
  if (xcb_connection_t* c = X11Connection()) {
    if (auto asked = RequestedFrameExtents(c, static_cast<xcb_window_t>(window->winId()))) frame = *asked;
  }
#endif
  const QRect area = screen->geometry();
  const QSize outer = window->size().grownBy(frame);
  const QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  window->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window->size()));
}

void WaitForFrame(QWidget* window) {
  QGuiApplication::sync();
#if defined(KELVORANE_HAVE_XCB) && defined(KELVORANE_HAVE_PRESENT)
  if (!X11Connection()) return;
  if (FrameClock* clock = FrameClock::Get()) clock->Wait(static_cast<xcb_window_t>(window->winId()));
#else
  (void)window;
#endif
}

bool X11DisplayReachable() {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = OwnConnection();
  if (c) xcb_disconnect(c);
  return c != nullptr;
#else
  return true;
#endif
}

bool XEmbedTrayPresent() {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = X11Connection();
  if (!c) return false;
  static const xcb_atom_t selection = Atom(c, TraySelectionName().constData());
  return SelectionOwner(c, selection) != XCB_NONE;
#else
  return false;
#endif
}

std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long)> pressed) {
#if defined(KELVORANE_HAVE_XCB) && defined(KELVORANE_HAVE_XINPUT)
  xcb_connection_t* qt = X11Connection();
  xcb_connection_t* c = qt ? OwnConnection() : nullptr;
  if (!c) return nullptr;
  const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
  auto version = xi && xi->present ? xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr) : nullptr;
  const bool raw = version && version->major_version >= 2;
  std::free(version);
  if (!raw) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::make_unique<PressWatch>(c, xcb_get_setup(qt), xi->major_opcode, std::move(pressed));
#else
  (void)pressed;
  return nullptr;
#endif
}

std::unique_ptr<QObject> WatchXEmbedTray(std::function<void()> changed) {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = X11Connection() ? OwnConnection() : nullptr;
  if (!c) return nullptr;
  return std::make_unique<XEmbedTrayWatch>(c, std::move(changed));
#else
  (void)changed;
  return nullptr;
#endif
}

void AskToActivate(unsigned long window) {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = X11Connection();
  if (!c || window == 0) return;
  static const xcb_atom_t activeWindow = Atom(c, "_NET_ACTIVE_WINDOW");
  // Asked as a pager asks: no focus-stealing rules apply.
  AskWindowManager(c, static_cast<xcb_window_t>(window), activeWindow, 2);
#else
  (void)window;
#endif
}

void KeepOffTaskbar(QWidget* window) {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = X11Connection();
  if (!c) return;
  auto atom = [c](const char* name) { return Atom(c, name); };
  // Asked of the server once; every later show reuses them.
  static const xcb_atom_t netWmState = atom("_NET_WM_STATE");
  static const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
  // Qt adds its own states (above, for a window that stays on top) to these when it maps the window.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), netWmState,
                      XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(c);
#else
  (void)window;
#endif
}

}  // namespace kel
