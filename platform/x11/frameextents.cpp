#include <poll.h>

#include <chrono>

#include "x11.h"

namespace kel {
namespace {

// As long as a window manager that answers takes, with room to spare; one
// that does not answer the question is not waited for longer.
constexpr std::chrono::milliseconds AnswerTime{100};

std::optional<QMargins> FrameExtents(X11Display& d, xcb_window_t window) {
  xcb_ewmh_get_extents_reply_t e{};
  xcb_generic_error_t* error = nullptr;
  if (!xcb_ewmh_get_frame_extents_reply(&d.Ewmh(), xcb_ewmh_get_frame_extents(&d.Ewmh(), window), &e, &error)) {
    LogError(error, "asking for a window's frame extents");
    return std::nullopt;
  }
  return QMargins(static_cast<int>(e.left), static_cast<int>(e.top), static_cast<int>(e.right), static_cast<int>(e.bottom));
}

// Waits on the display's connection until the window manager has said the
// frame extents of the window, whose property changes it follows: true when
// it did in time.
bool FrameExtentsSaid(X11Display& d, xcb_window_t window) {
  xcb_connection_t* c = d.Connection();
  const auto deadline = std::chrono::steady_clock::now() + AnswerTime;
  pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
  for (;;) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
      const bool answered = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == window &&
                            p->atom == d.Ewmh()._NET_FRAME_EXTENTS && p->state == XCB_PROPERTY_NEW_VALUE;
      std::free(e);
      if (answered) return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (xcb_connection_has_error(c) || left.count() <= 0) {
      qCDebug(lcX11) << "the window manager did not say the frame extents in" << AnswerTime.count() << "ms";
      return false;
    }
    poll(&readable, 1, static_cast<int>(left.count()));
  }
}

}  // namespace

// Asked and waited for on the program's own connection for waits, which
// hears the window's property change as an event (Qt's connection would hand
// it to Qt).
std::optional<QMargins> RequestedFrameExtents(xcb_window_t window) {
  if (!QtEwmh()) return std::nullopt;
  const std::shared_ptr<X11Display> d = X11Display::ForWaits();
  if (!d) return std::nullopt;
  xcb_connection_t* c = d->Connection();
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  if (!CarriedOut(c, xcb_change_window_attributes_checked(c, window, XCB_CW_EVENT_MASK, &mask), "following a window's properties")) {
    return std::nullopt;
  }
  xcb_ewmh_request_frame_extents(&d->Ewmh(), d->Screen(), window);
  // Set already (by an earlier answer), or while the request was on its way.
  if (auto set = FrameExtents(*d, window)) return set;
  if (!FrameExtentsSaid(*d, window)) return std::nullopt;
  return FrameExtents(*d, window);
}

// The window manager handles what it hears in turn: once it has answered a
// question asked now, it has done with all that the X server told it before,
// a window that went among them. The question is about a window of the
// program's own that is never shown, made for it.
void AwaitWindowManager() {
  xcb_connection_t* qt = QtConnection();
  if (!qt || !QtEwmh()) return;
  // What Qt asked for is carried out first, so that the window manager hears
  // of it before the question.
  Answered(xcb_get_input_focus_reply, qt, xcb_get_input_focus(qt), "asking for the input focus");
  const std::shared_ptr<X11Display> d = X11Display::ForWaits();
  if (!d) return;
  xcb_connection_t* c = d->Connection();
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
  if (!CarriedOut(c,
                  xcb_create_window_checked(c, XCB_COPY_FROM_PARENT, window, d->Root(), -1, -1, 1, 1, 0,
                                            XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                            XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values),
                  "making a window to ask the window manager about")) {
    return;
  }
  xcb_ewmh_request_frame_extents(&d->Ewmh(), d->Screen(), window);
  xcb_flush(c);
  FrameExtentsSaid(*d, window);
  xcb_destroy_window(c, window);
  xcb_flush(c);
}

}  // namespace kel
