#include <QWidget>
#include <QWindow>

#include "windowsystem.h"
#include "x11.h"

namespace kel {

void KeepOffTaskbar(QWidget* window) {
  xcb_ewmh_connection_t* ewmh = QtEwmh();
  if (!ewmh) return;
  // Qt adds its own states (above, for a window that stays on top) to these
  // when it maps the window.
  xcb_atom_t states[] = {ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER};
  xcb_ewmh_set_wm_state(ewmh, static_cast<xcb_window_t>(window->winId()), 2, states);
  xcb_flush(ewmh->connection);
}

void CentreOnScreen(QWidget* window) {
  QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
  if (QtEwmh()) {
    if (auto asked = RequestedFrameExtents(static_cast<xcb_window_t>(window->winId()))) frame = *asked;
  }
  CentreFrameOnScreen(window, frame);
}

}  // namespace kel
