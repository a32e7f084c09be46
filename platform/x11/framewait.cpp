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
void QtCaughtUp(xcb_connection_t* qt) {
  xcb_flush(qt);
  Answered(xcb_get_input_focus_reply, qt, xcb_get_input_focus(qt), "waiting for the server");
}

// The display's frame counter, asked on the program's own connection for
// waits, so that the answers do not go through Qt's event queue: a
// notification is asked for at the next frame, and waited for. Without the
// Present extension, only the round trip.
class FrameClock final : public WindowSystem::FrameWait {
 public:
  FrameClock(xcb_connection_t* qt, xcb_window_t window) : qt_(qt), window_(window) {
    display_ = X11Display::ForWaits();
    if (!display_) return;
    xcb_connection_t* c = display_->Connection();
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, &xcb_present_id);
    if (!present || !present->present) {
      display_.reset();
      return;
    }
    opcode_ = present->major_opcode;
    selection_ = xcb_generate_id(c);
    // Checked: the window may not be known to the server yet.
    if (!CarriedOut(c, xcb_present_select_input_checked(c, selection_, window_, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY),
                    "asking for the window's frames")) {
      display_.reset();
    }
  }

  // The connection stays open for the next showing; this one's notifications end.
  ~FrameClock() override {
    if (!display_ || xcb_connection_has_error(display_->Connection())) return;
    xcb_present_select_input(display_->Connection(), selection_, window_, 0);
    xcb_flush(display_->Connection());
  }

  void Wait() override {
    QtCaughtUp(qt_);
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
  std::shared_ptr<X11Display> display_;
  std::uint32_t selection_ = 0;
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
