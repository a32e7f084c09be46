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
  const auto w = static_cast<xcb_window_t>(window->winId());
  xcb_atom_t states[] = {ewmh->_NET_WM_STATE_SKIP_TASKBAR, ewmh->_NET_WM_STATE_SKIP_PAGER};
  xcb_ewmh_set_wm_state(ewmh, w, 2, states);
  // Qt marks a tool window a utility window, which a wlroots compositor does
  // not give the keyboard; for it the window is a normal one.
  if (FocusOnlyForManagedWindows()) {
    xcb_atom_t normal = ewmh->_NET_WM_WINDOW_TYPE_NORMAL;
    xcb_ewmh_set_wm_window_type(ewmh, w, 1, &normal);
  }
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
