#include <poll.h>
#include <xcb/present.h>

#include <QWidget>
#include <chrono>

#include "x11.h"

namespace kel {
namespace {

// What Qt asked of the X server so far, sent and carried out: a round trip on
// Qt's connection, whose reply comes to this call and whose events stay in
// Qt's queue for its event loop.
void CarriedOut(xcb_connection_t* qt) {
  xcb_flush(qt);
  Own(xcb_get_input_focus_reply(qt, xcb_get_input_focus(qt), nullptr));
}

// The display's frame counter, asked on a connection of its own, open for
// one showing, so that the answers do not go through Qt's event queue: a
// notification is asked for at the next frame, and waited for. Without the
// Present extension, only the round trip.
class FrameClock final : public WindowSystem::FrameWait {
 public:
  FrameClock(xcb_connection_t* qt, xcb_window_t window) : qt_(qt), window_(window) {
    display_ = X11Display::Open();
    if (!display_) return;
    xcb_connection_t* c = display_->Connection();
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (!present || !present->present) {
      display_.reset();
      return;
    }
    opcode_ = present->major_opcode;
    xcb_present_select_input(c, xcb_generate_id(c), window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
  }

  void Wait() override {
    CarriedOut(qt_);
    if (!display_) return;
    xcb_connection_t* c = display_->Connection();
    const std::uint32_t serial = ++serial_;
    // The next frame: target 0 is past, so the first count that divides by 1.
    xcb_present_notify_msc(c, window_, serial, 0, 1, 0);
    xcb_flush(c);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(50);
    for (;;) {
      while (auto e = Own(xcb_poll_for_event(c))) {
        const auto* done = reinterpret_cast<const xcb_present_complete_notify_event_t*>(e.get());
        if ((e->response_type & 0x7f) == XCB_GE_GENERIC && done->extension == opcode_ &&
            done->event_type == XCB_PRESENT_COMPLETE_NOTIFY && done->serial == serial) {
          return;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0 || xcb_connection_has_error(c)) return;
      pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left));
    }
  }

 private:
  xcb_connection_t* qt_;
  xcb_window_t window_;
  std::unique_ptr<X11Display> display_;
  std::uint8_t opcode_ = 0;
  std::uint32_t serial_ = 0;
};

// Off X11 (the offscreen platform of the tests) there is nothing to wait for.
class NoFrames final : public WindowSystem::FrameWait {
 public:
  void Wait() override {}
};

}  // namespace

std::unique_ptr<WindowSystem::FrameWait> FollowFrames(QWidget* window) {
  xcb_ewmh_connection_t* qt = QtEwmh();
  if (!qt) return std::make_unique<NoFrames>();
  return std::make_unique<FrameClock>(qt->connection, static_cast<xcb_window_t>(window->winId()));
}

}  // namespace kel
