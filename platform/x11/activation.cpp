#include <QWidget>

#include "x11.h"

namespace kel {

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
  // After the map on the same connection: the window is viewable by then.
  xcb_set_input_focus(ewmh->connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
  xcb_flush(ewmh->connection);
}

}  // namespace kel
