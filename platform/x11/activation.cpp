#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <string>

#include "x11.h"

namespace kel {
namespace {

// While a window of the program holds the keyboard by a grab, the window
// manager of a wlroots compositor sets the input focus back to none each time
// Qt gives that window the focus; Qt would take that for the program's
// deactivation. Such losses of the focus do not reach Qt; one to another
// program's window does. Every focus it gains does: when the window is shown
// again, the compositor's focus while grabbed may be the only news of it, and
// without it Qt would not know that the window is active (nor take its keys
// for its shortcuts, Esc among them).
class GrabbedFocusFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (grabbed == XCB_NONE || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const int kind = e->response_type & 0x7f;
    if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(e);
    if (focus->event != grabbed) return false;
    if (focus->mode == XCB_NOTIFY_MODE_UNGRAB) grabbed = XCB_NONE;
    if (focus->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return false;
    return kind == XCB_FOCUS_OUT && FocusIsNone();
  }

  xcb_window_t grabbed = XCB_NONE;

 private:
  static bool FocusIsNone() {
    xcb_connection_t* c = QtEwmh()->connection;
    auto reply = Own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply && reply->focus == XCB_NONE;
  }
};

// The name the window manager gives itself on its check window; empty when
// there is none.
std::string WindowManagerName() {
  xcb_ewmh_connection_t* ewmh = QtEwmh();
  if (!ewmh) return {};
  xcb_window_t wm = XCB_NONE;
  if (!xcb_ewmh_get_supporting_wm_check_reply(ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, ewmh->screens[QtScreen()]->root), &wm,
                                              nullptr)) {
    return {};
  }
  xcb_ewmh_get_utf8_strings_reply_t name{};
  if (!xcb_ewmh_get_wm_name_reply(ewmh, xcb_ewmh_get_wm_name(ewmh, wm), &name, nullptr)) return {};
  std::string out(name.strings, name.strings_len);
  xcb_ewmh_get_utf8_strings_reply_wipe(&name);
  return out;
}

xcb_window_t XFocus(xcb_connection_t* c) {
  auto reply = Own(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return reply ? reply->focus : xcb_window_t{XCB_NONE};
}

// Mutter (GNOME Shell's window manager, also on its own) follows the focus of
// an override-redirect window only by the focus changes it hears, and only
// those that come after its own last focus request. After a click in the
// shell (its menu, its top bar) it asks for the focus with the click's time;
// when the program took the focus before that request reached the X server,
// the server refuses it, but Mutter takes it as done: the window keeps the X
// focus, Mutter has none on record and never gives the window the keys (on
// Wayland the compositor hands them out). The same happens for a window
// already holding the X focus, whose taking it again changes nothing Mutter
// could hear.
//
// So the focus is given again by way of none, so that Mutter hears it come to
// the window: once after the slide, and then whenever Mutter's record (which
// it shows in _NET_ACTIVE_WINDOW) changes to another while the window holds
// the X focus; a few times a showing at most. Nothing once the focus has gone
// elsewhere.
class MutterFocusKeeper final : public QAbstractNativeEventFilter {
 public:
  static constexpr int MaxTellings = 4;

  void Keep(QWidget* window) {
    window_ = window;
    tellings_ = 0;
    CheckLater(true);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!window_ || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window == QtRoot() && p->atom == QtEwmh()->_NET_ACTIVE_WINDOW) CheckLater();
    return false;
  }

 private:
  // From the event loop: after the slide, and outside Qt's event handling.
  void CheckLater(bool evenIfOnRecord = false) {
    if (window_) QMetaObject::invokeMethod(window_, [this, evenIfOnRecord] { Check(evenIfOnRecord); }, Qt::QueuedConnection);
  }

  void Check(bool evenIfOnRecord) {
    xcb_ewmh_connection_t* ewmh = QtEwmh();
    if (!ewmh || !window_ || !window_->isVisible() || tellings_ >= MaxTellings) return;
    xcb_connection_t* c = ewmh->connection;
    const auto w = static_cast<xcb_window_t>(window_->winId());
    xcb_window_t active = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, QtScreen()), &active, nullptr)) active = XCB_NONE;
    if ((active == w && !evenIfOnRecord) || XFocus(c) != w) return;
    ++tellings_;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    xcb_flush(c);
  }

  QPointer<QWidget> window_;
  int tellings_ = 0;
};

void KeepMutterInformed(QWidget* window) {
  static MutterFocusKeeper keeper;
  static const bool installed = (QCoreApplication::instance()->installNativeEventFilter(&keeper), true);
  (void)installed;
  keeper.Keep(window);
}

}  // namespace

bool FocusOnlyForManagedWindows() { return WindowManagerName() == "wlroots wm"; }

bool WindowManagerIsMutter() {
  const std::string name = WindowManagerName();
  return name == "GNOME Shell" || name == "Mutter";
}

void AskToActivate(unsigned long window) {
  xcb_ewmh_connection_t* ewmh = QtEwmh();
  if (!ewmh || window == 0) return;
  // Asked as a pager asks: no focus-stealing rules apply.
  xcb_ewmh_request_change_active_window(ewmh, QtScreen(), static_cast<xcb_window_t>(window), XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                        XCB_CURRENT_TIME, XCB_NONE);
  xcb_flush(ewmh->connection);
}

void TakeFocus(QWidget* window) {
  xcb_ewmh_connection_t* ewmh = QtEwmh();
  if (!ewmh) return;
  const auto w = static_cast<xcb_window_t>(window->winId());
  // After the map on the same connection: the window is viewable by then. A
  // grab ends by itself when the window is unmapped.
  if (FocusOnlyForManagedWindows()) {
    static GrabbedFocusFilter filter;
    static const bool installed = (QCoreApplication::instance()->installNativeEventFilter(&filter), true);
    (void)installed;
    filter.grabbed = w;
    xcb_discard_reply(ewmh->connection,
                      xcb_grab_keyboard(ewmh->connection, 1, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC).sequence);
  } else {
    xcb_set_input_focus(ewmh->connection, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    if (WindowManagerIsMutter()) KeepMutterInformed(window);
  }
  xcb_flush(ewmh->connection);
}

}  // namespace kel
