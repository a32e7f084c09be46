#include "x11window.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef KELVORANE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace kel {

void KeepOffTaskbar(QWidget* window) {
#ifdef KELVORANE_HAVE_XCB
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
  };
  // Asked of the server once; every later show reuses them.
  static const xcb_atom_t netWmState = atom("_NET_WM_STATE");
  static const xcb_atom_t states[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
  // Qt adds its own states (above, for a window that stays on top) to these when it maps the window.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), netWmState,
                      XCB_ATOM_ATOM, 32, 2, states);
  xcb_flush(c);
#else
  (void)window;
#endif
}

}  // namespace kel
