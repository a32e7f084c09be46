#include "x11window.h"

#include <QGuiApplication>
#include <QMargins>
#include <QSocketNotifier>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#ifdef KELVORANE_HAVE_XCB
#include <xcb/xcb.h>

#include <unistd.h>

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

// The frame the window manager will put around the window (left, right,
// top, bottom), asked for before mapping; empty when it does not answer.
std::optional<QMargins> RequestedFrameExtents(xcb_connection_t* c, xcb_window_t window) {
  static const xcb_atom_t request = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
  static const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = request;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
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
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr);
    owner_ = r ? r->owner : xcb_window_t{XCB_NONE};
    std::free(r);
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

bool X11DisplayReachable() {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return ok;
#else
  return true;
#endif
}

bool XEmbedTrayPresent() {
#ifdef KELVORANE_HAVE_XCB
  xcb_connection_t* c = X11Connection();
  if (!c) return false;
  static const xcb_atom_t selection = Atom(c, TraySelectionName().constData());
  xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool present = r && r->owner != XCB_NONE;
  std::free(r);
  return present;
#else
  return false;
#endif
}

std::unique_ptr<QObject> WatchXEmbedTray(std::function<void()> changed) {
#ifdef KELVORANE_HAVE_XCB
  if (!X11Connection()) return nullptr;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::make_unique<XEmbedTrayWatch>(c, std::move(changed));
#else
  (void)changed;
  return nullptr;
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
