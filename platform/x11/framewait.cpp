#include <poll.h>
#include <xcb/present.h>

#include <QGuiApplication>
#include <QWidget>
#include <chrono>

#include "x11.h"

namespace kel {
namespace {

// The display's frame counter, asked on a connection of its own so that the
// answers do not go through Qt's event queue: a notification is asked for at
// the next frame, and waited for.
class FrameClock {
 public:
  static FrameClock* Get() {
    static const std::unique_ptr<FrameClock> clock = Make();
    return clock.get();
  }

  void Wait(xcb_window_t window) {
    xcb_connection_t* c = display_->Connection();
    if (window != selected_) {
      xcb_present_select_input(c, xcb_generate_id(c), window, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
      selected_ = window;
    }
    const std::uint32_t serial = ++serial_;
    // The next frame: target 0 is past, so the first count that divides by 1.
    xcb_present_notify_msc(c, window, serial, 0, 1, 0);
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
  FrameClock(std::unique_ptr<X11Display> display, std::uint8_t opcode) : display_(std::move(display)), opcode_(opcode) {}

  static std::unique_ptr<FrameClock> Make() {
    std::unique_ptr<X11Display> display = X11Display::Open();
    if (!display) return nullptr;
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(display->Connection(), &xcb_present_id);
    if (!present || !present->present) return nullptr;
    const std::uint8_t opcode = present->major_opcode;
    return std::unique_ptr<FrameClock>(new FrameClock(std::move(display), opcode));
  }

  std::unique_ptr<X11Display> display_;
  std::uint8_t opcode_;
  xcb_window_t selected_ = XCB_NONE;
  std::uint32_t serial_ = 0;
};

}  // namespace

void WaitForFrame(QWidget* window) {
  QGuiApplication::sync();
  if (!QtEwmh()) return;
  if (FrameClock* clock = FrameClock::Get()) clock->Wait(static_cast<xcb_window_t>(window->winId()));
}

}  // namespace kel
