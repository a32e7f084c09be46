#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "x11.h"

namespace kel {
namespace {

// While a window of the program holds the keyboard by a grab, the window
// manager of a wlroots compositor sets the input focus back each time Qt
// gives that window the focus: to none, or to the XWayland window that had
// it when the window was shown, which the compositor still takes for the
// focused one. Qt would take that for the program's deactivation. Such losses
// of the focus do not reach Qt; one to any other window does. Every focus it
// gains does: when the window is shown again, the compositor's focus while
// grabbed may be the only news of it, and without it Qt would not know that
// the window is active (nor take its keys for its shortcuts, Esc among them).
// A switch to another XWayland program moves the focus between two other
// windows, which the window hears nothing of: the window manager's active
// window on the root tells it, and Qt is then told the focus went.
class GrabbedFocusFilter final : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (grabbed == XCB_NONE || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    const int kind = e->response_type & 0x7f;
    if (kind == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      if (p->window == QtRoot() && p->atom == QtEwmh()->_NET_ACTIVE_WINDOW && SwitchedAway()) TellFocusGone();
      return false;
    }
    if (kind != XCB_FOCUS_IN && kind != XCB_FOCUS_OUT) return false;
    const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(e);
    if (focus->event != grabbed) return false;
    if (focus->mode == XCB_NOTIFY_MODE_UNGRAB) grabbed = XCB_NONE;
    if (focus->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return false;
    return kind == XCB_FOCUS_OUT && FocusSetBack();
  }

  // Where the compositor sets the focus back to, besides none.
  void Grab(xcb_window_t window, xcb_window_t focusBefore) {
    grabbed = window;
    keptFocus_ = focusBefore == window ? xcb_window_t{XCB_NONE} : focusBefore;
  }

  xcb_window_t grabbed = XCB_NONE;

 private:
  bool FocusSetBack() const {
    xcb_connection_t* c = QtEwmh()->connection;
    auto reply = Answered(xcb_get_input_focus_reply, c, xcb_get_input_focus(c), "asking for the input focus");
    return reply && (reply->focus == XCB_NONE || reply->focus == keptFocus_);
  }

  // The window manager made another window than the one it had the active one.
  bool SwitchedAway() const {
    xcb_ewmh_connection_t* ewmh = QtEwmh();
    xcb_window_t active = XCB_NONE;
    if (!xcb_ewmh_get_active_window_reply(ewmh, xcb_ewmh_get_active_window(ewmh, QtScreen()), &active, nullptr)) return false;
    return active != XCB_NONE && active != keptFocus_ && active != grabbed;
  }

  // As the X server would tell the window had the focus gone to another;
  // the filter lets it through to Qt.
  void TellFocusGone() const {
    xcb_focus_out_event_t out{};
    out.response_type = XCB_FOCUS_OUT;
    out.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    out.event = grabbed;
    out.mode = XCB_NOTIFY_MODE_NORMAL;
    xcb_connection_t* c = QtEwmh()->connection;
    xcb_send_event(c, 0, grabbed, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&out));
    xcb_flush(c);
  }

  xcb_window_t keptFocus_ = XCB_NONE;
};

// What the running window manager calls itself, asked when first wanted and
// again only after another one took over: a new one sets
// _NET_SUPPORTING_WM_CHECK on the root window, whose property changes Qt's
// connection hears. Empty when there is none.
class WindowManager final : public QAbstractNativeEventFilter {
 public:
  WindowManager() { QCoreApplication::instance()->installNativeEventFilter(this); }

  const std::string& Name(xcb_ewmh_connection_t* ewmh) {
    if (!name_) name_ = Ask(ewmh);
    return *name_;
  }

 private:
  static std::string Ask(xcb_ewmh_connection_t* ewmh) {
    xcb_window_t wm = XCB_NONE;
    xcb_generic_error_t* error = nullptr;
    const bool found = xcb_ewmh_get_supporting_wm_check_reply(
                           ewmh, xcb_ewmh_get_supporting_wm_check(ewmh, ewmh->screens[QtScreen()]->root), &wm, &error) != 0;
    LogError(error, "asking for the window manager");
    if (!found) {
      qCDebug(lcX11) << "no EWMH window manager";
      return {};
    }
    xcb_ewmh_get_utf8_strings_reply_t name{};
    // The window manager's own window: it may have gone with it.
    if (!xcb_ewmh_get_wm_name_reply(ewmh, xcb_ewmh_get_wm_name(ewmh, wm), &name, &error)) {
      LogError(error, "asking for the window manager's name");
      return {};
    }
    std::string said(name.strings, name.strings_len);
    xcb_ewmh_get_utf8_strings_reply_wipe(&name);
    qCDebug(lcX11) << "window manager" << QByteArrayView(said.data(), static_cast<qsizetype>(said.size()));
    return said;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (!name_ || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
    if (p->window == QtRoot() && p->atom == QtEwmh()->_NET_SUPPORTING_WM_CHECK) name_.reset();
    return false;
  }

  std::optional<std::string> name_;
};

// The name the window manager gives itself on its check window; empty when
// there is none.
std::string WindowManagerName() {
  xcb_ewmh_connection_t* ewmh = QtEwmh();
  if (!ewmh) return {};
  static WindowManager wm;
  return wm.Name(ewmh);
}

xcb_window_t XFocus(xcb_connection_t* c) {
  auto reply = Answered(xcb_get_input_focus_reply, c, xcb_get_input_focus(c), "asking for the input focus");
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
    CarriedOut(c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME), "giving the window the input focus again");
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
    auto before = Answered(xcb_get_input_focus_reply, ewmh->connection, xcb_get_input_focus(ewmh->connection),
                           "asking for the input focus");
    filter.Grab(w, before ? before->focus : xcb_window_t{XCB_NONE});
    auto grab = Answered(xcb_grab_keyboard_reply, ewmh->connection,
                         xcb_grab_keyboard(ewmh->connection, 1, w, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                         "grabbing the keyboard");
    if (grab && grab->status != XCB_GRAB_STATUS_SUCCESS) qCDebug(lcX11) << "the keyboard grab was refused, status" << grab->status;
  } else {
    CarriedOut(ewmh->connection, xcb_set_input_focus_checked(ewmh->connection, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME),
               "giving the window the input focus");
    if (WindowManagerIsMutter()) KeepMutterInformed(window);
  }
  xcb_flush(ewmh->connection);
}

}  // namespace kel
