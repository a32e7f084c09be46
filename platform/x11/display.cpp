#include <QGuiApplication>
#include <cstring>

#include "x11.h"

namespace kel {

std::unique_ptr<X11Display> X11Display::Open() {
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  xcb_ewmh_connection_t ewmh{};
  if (xcb_connection_has_error(c) != 0 || !xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr)) {
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<X11Display> d(new X11Display);
  d->ewmh_ = ewmh;
  d->screen_ = screen < ewmh.nb_screens ? screen : 0;
  return d;
}

X11Display::~X11Display() {
  xcb_connection_t* c = ewmh_.connection;
  xcb_ewmh_connection_wipe(&ewmh_);
  xcb_disconnect(c);
}

xcb_atom_t X11Display::Atom(const char* name) const {
  xcb_connection_t* c = Connection();
  auto r = Own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_connection_t* QtConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_ewmh_connection_t* QtEwmh() {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  // Made once, for the one connection Qt keeps for the life of the process.
  static xcb_ewmh_connection_t ewmh{};
  static const bool ready = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), nullptr) != 0;
  return ready ? &ewmh : nullptr;
}

int QtScreen() {
  static const int screen = [] {
    char* host = nullptr;
    int display = 0, n = 0;
    const bool parsed = xcb_parse_display(nullptr, &host, &display, &n) != 0;
    std::free(host);
    return parsed ? n : 0;
  }();
  xcb_connection_t* c = QtConnection();
  return c && screen < xcb_setup_roots_length(xcb_get_setup(c)) ? screen : 0;
}

const xcb_screen_t* QtXcbScreen() {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = QtScreen(); i > 0 && it.rem > 1; --i) xcb_screen_next(&it);
  return it.data;
}

xcb_window_t QtRoot() {
  const xcb_screen_t* screen = QtXcbScreen();
  return screen ? screen->root : xcb_window_t{XCB_NONE};
}

bool X11DisplayReachable() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool reached = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  return reached;
}

}  // namespace kel
