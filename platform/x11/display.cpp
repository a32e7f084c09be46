/*
 * Gives the rest of the X11 code its atoms and connections. Qt's connection is the starting point:
 * its EWMH atoms are interned once and copied into each connection the program opens for itself,
 * since atoms hold for the whole server. Off the xcb platform QtConnection() is null, and the
 * functions built on it pass that on as null, None or screen 0.
 */
#include <QGuiApplication>
#include <cstring>
#include <string>

#include "x11.h"

namespace kel {

namespace {

// Indexed by Atoms::Name, so the order has to follow that enum. An entry left out at the end would
// be null and taken for the tray selection.
constexpr std::array<const char*, Atoms::Count> AtomNames{
    nullptr,  // the screen's tray selection, named after the screen
    "MANAGER", "_NET_SYSTEM_TRAY_OPCODE", "_NET_SYSTEM_TRAY_VISUAL", "_XEMBED_INFO", "WM_STATE",
    "_SCREENSAVER_STATUS", "_SCREENSAVER_VERSION", "LOCK", "BLANK",
};

}  // namespace

Atoms::Atoms(xcb_connection_t* c, int screen) : c_(c) {
  const std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);
  for (std::size_t i = 0; i < Count; ++i) {
    const char* name = AtomNames[i] ? AtomNames[i] : tray.c_str();
    // All requests go out before any reply is read, so the names together cost one round trip.
    asked_[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  }
  xcb_flush(c_);
}

// The first use of a name blocks for its reply, later ones read the stored atom. A failure is
// stored as None and not asked again.
xcb_atom_t Atoms::operator[](Name name) {
  if (auto& cookie = asked_[name]) {
    auto r = Answered(xcb_intern_atom_reply, c_, *cookie, "interning an atom");
    atoms_[name] = r ? r->atom : xcb_atom_t{XCB_NONE};
    cookie.reset();
  }
  return atoms_[name];
}

Atoms* QtAtoms() {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  // For the one connection Qt keeps for the life of the process; never
  // destroyed, as Qt closes the connection before static objects go.
  static Atoms* const atoms = new Atoms(c, QtScreen());
  return atoms;
}

// Takes ownership of the error and frees it; null means nothing failed.
void LogError(xcb_generic_error_t* error, const char* what) {
  if (!error) return;
  qCDebug(lcX11, "%s failed: X error %u (request %u.%u, resource 0x%x)", what, unsigned{error->error_code}, unsigned{error->major_code},
          unsigned{error->minor_code}, error->resource_id);
  std::free(error);
}

// Blocks until the server has dealt with the request, which has to be one of the _checked kind for
// its error to come here.
bool CarriedOut(xcb_connection_t* c, xcb_void_cookie_t checked, const char* what) {
  xcb_generic_error_t* error = xcb_request_check(c, checked);
  const bool done = error == nullptr;
  LogError(error, what);
  return done;
}

std::unique_ptr<X11Display> X11Display::Open() {
  xcb_ewmh_connection_t* qt = QtEwmh();
  if (!qt) return nullptr;
  int screen = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screen);
  const xcb_setup_t* setup = xcb_connection_has_error(c) == 0 ? xcb_get_setup(c) : nullptr;
  // The same server as Qt's (the atoms would mean nothing otherwise).
  if (!setup || xcb_setup_roots_length(setup) != qt->nb_screens) {
    qCDebug(lcX11) << "a connection of the program's own to the display was refused";
    // xcb_connect() gives an object even when it fails, so it is released on this path too.
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<X11Display> d(new X11Display);
  // Qt's atoms, and the screens of this connection's own; freed as
  // xcb_ewmh_init_atoms() would have made them.
  xcb_ewmh_connection_t& ewmh = d->ewmh_;
  ewmh = *qt;
  ewmh.connection = c;
  const auto n = static_cast<std::size_t>(qt->nb_screens);
  // From malloc, because xcb_ewmh_connection_wipe() releases both arrays with free(). Sharing Qt's
  // arrays would free them under Qt's copy.
  ewmh.screens = static_cast<xcb_screen_t**>(std::malloc(n * sizeof(xcb_screen_t*)));
  ewmh._NET_WM_CM_Sn = static_cast<xcb_atom_t*>(std::malloc(n * sizeof(xcb_atom_t)));
  std::memcpy(ewmh._NET_WM_CM_Sn, qt->_NET_WM_CM_Sn, n * sizeof(xcb_atom_t));
  std::size_t i = 0;
  for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it)) ewmh.screens[i++] = it.data;
  d->screen_ = screen < qt->nb_screens ? screen : 0;
  return d;
}

namespace {

// Replaces a connection that has broken; whoever still holds the old one keeps it until they let
// go. A failed opening leaves null, so the next call tries again.
std::shared_ptr<X11Display> Kept(std::shared_ptr<X11Display>& kept) {
  if (!kept || xcb_connection_has_error(kept->Connection())) kept = X11Display::Open();
  return kept;
}

}  // namespace

std::shared_ptr<X11Display> X11Display::ForWaits() {
  static std::shared_ptr<X11Display> kept;
  return Kept(kept);
}

// Apart from the connection for waits, whose loops discard the events they read and would swallow
// presses.
std::shared_ptr<X11Display> X11Display::ForPresses() {
  static std::shared_ptr<X11Display> kept;
  return Kept(kept);
}

X11Display::~X11Display() {
  xcb_connection_t* c = ewmh_.connection;
  xcb_ewmh_connection_wipe(&ewmh_);
  xcb_disconnect(c);
}

xcb_connection_t* QtConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_ewmh_connection_t* QtEwmh() {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  // Made once, for the one connection Qt keeps for the life of the process;
  // the program's own connections take their atoms from it.
  static xcb_ewmh_connection_t ewmh{};
  // Runs once, and only when Qt has a connection, so an earlier call without one does not settle
  // the answer.
  static const bool ready = [c] {
    xcb_generic_error_t* error = nullptr;
    const bool done = xcb_ewmh_init_atoms_replies(&ewmh, xcb_ewmh_init_atoms(c, &ewmh), &error) != 0;
    LogError(error, "interning the EWMH atoms");
    return done;
  }();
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
  // With DISPLAY ":0.1" the parsed screen is 1: kept if the server has two screens, 0 if it has
  // one.
  return c && screen < xcb_setup_roots_length(xcb_get_setup(c)) ? screen : 0;
}

const xcb_screen_t* QtXcbScreen() {
  xcb_connection_t* c = QtConnection();
  if (!c) return nullptr;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Stops at the last screen, as data past the end is not valid.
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
