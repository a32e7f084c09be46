#include <unistd.h>

#include "x11.h"

namespace kel {

std::optional<QMargins> RequestedFrameExtents(xcb_window_t window) {
  xcb_ewmh_connection_t* ewmh = QtEwmh();
  if (!ewmh) return std::nullopt;
  xcb_ewmh_request_frame_extents(ewmh, QtScreen(), window);
  xcb_flush(ewmh->connection);
  // The answer is a property on the window; a window manager sets it at once.
  for (int attempt = 0; attempt < 50; ++attempt) {
    xcb_ewmh_get_extents_reply_t e{};
    if (xcb_ewmh_get_frame_extents_reply(ewmh, xcb_ewmh_get_frame_extents(ewmh, window), &e, nullptr)) {
      return QMargins(static_cast<int>(e.left), static_cast<int>(e.top), static_cast<int>(e.right), static_cast<int>(e.bottom));
    }
    usleep(2000);
  }
  return std::nullopt;
}

}  // namespace kel
