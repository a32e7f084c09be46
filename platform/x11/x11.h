#pragma once

// The X11 half of the platform layer, one file per job; this header is shared
// by them and by the Linux tray and process start.
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "logging.h"
#include "windowsystem.h"

class QWidget;

namespace kel {

// Replies and events from the X server, freed the one way they are: free().
struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;
template <typename T>
Reply<T> Own(T* reply) {
  return Reply<T>(reply);
}

// The atoms the program names beyond EWMH's. Atoms are the server's, the same
// on every connection to it, so one set serves them all: interned on Qt's
// connection, every request sent together when the set is first used, each
// reply taken when its atom is first needed. Kept for the life of the
// connection.
class Atoms {
 public:
  enum Name : std::size_t {
    SystemTray, Manager, SystemTrayOpcode, SystemTrayVisual, XEmbedInfo, WmState,
    // xscreensaver's status on the root window, the version on its own window, and what the status says.
    ScreenSaverStatus, ScreenSaverVersion, Lock, Blank,
    Count
  };
  Atoms(xcb_connection_t* c, int screen);
  Atoms(const Atoms&) = delete;
  Atoms& operator=(const Atoms&) = delete;

  // XCB_NONE when the server did not answer.
  xcb_atom_t operator[](Name name);

 private:
  xcb_connection_t* c_;
  std::array<std::optional<xcb_intern_atom_cookie_t>, Count> asked_;
  std::array<xcb_atom_t, Count> atoms_{};
};
// nullptr when the program does not run on X11.
Atoms* QtAtoms();

// The one error policy. A request aimed at another client's window (which
// may be gone by then) or at a window that may not be viewable yet is sent
// checked, or its reply taken with its error, here, where it was made: the
// error never reaches Qt's queue, which would print it as the program's
// fault, and is logged to kelvorane.x11 with what was asked.
//
// Logs and frees the error, if any.
void LogError(xcb_generic_error_t* error, const char* what);
// Whether a request sent checked was carried out; waits for the server.
bool CarriedOut(xcb_connection_t* c, xcb_void_cookie_t checked, const char* what);
// The reply, its error logged.
template <typename Answer, typename Cookie>
Reply<Answer> Answered(Answer* (*reply)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* c, Cookie cookie,
                       const char* what) {
  xcb_generic_error_t* error = nullptr;
  Reply<Answer> r(reply(c, cookie, &error));
  LogError(error, what);
  return r;
}

// A connection of the program's own to the display, beside Qt's, so that what
// it listens to and waits for does not go through Qt's event queue. Its EWMH
// atoms are those asked for once on Qt's connection.
class X11Display {
 public:
  // nullptr when the display does not accept a connection.
  static std::unique_ptr<X11Display> Open();
  // Opened once for the process, for the waits on the main thread (frames,
  // frame extents), and again only after it broke; nullptr as Open().
  static std::shared_ptr<X11Display> ForWaits();
  // The same, for the press watch.
  static std::shared_ptr<X11Display> ForPresses();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  xcb_connection_t* Connection() const { return ewmh_.connection; }
  xcb_ewmh_connection_t& Ewmh() { return ewmh_; }
  int Screen() const { return screen_; }
  xcb_window_t Root() const { return ewmh_.screens[screen_]->root; }

 private:
  X11Display() = default;
  xcb_ewmh_connection_t ewmh_{};
  int screen_ = 0;
};

// Qt's own connection, and with its standard atoms (asked for once, in one
// round trip); nullptr when the program does not run on X11.
xcb_connection_t* QtConnection();
xcb_ewmh_connection_t* QtEwmh();
// The screen Qt's connection shows the program on, as a number and as the
// server describes it (nullptr off X11), and its root window.
int QtScreen();
const xcb_screen_t* QtXcbScreen();
xcb_window_t QtRoot();

// Whether the display named by DISPLAY accepts a connection.
bool X11DisplayReachable();

// The frame the window manager will put around a window not yet mapped
// (left, top, right, bottom), asked for before mapping; empty when it does
// not answer.
std::optional<QMargins> RequestedFrameExtents(xcb_window_t window);
// Returns once the window manager has done with what the X server told it
// until now, Qt's requests carried out first (100 ms at most, for one that
// does not answer).
void AwaitWindowManager();

// The window manager is a wlroots compositor's (sway's and others'): it gives
// the input focus only to the windows it manages, and the keyboard (through
// the compositor) to an override-redirect window as it maps one, unless that
// one is a utility window, a menu or the like. Asked once per window manager.
bool FocusOnlyForManagedWindows();

// The window manager is Mutter (GNOME Shell's, or on its own). It follows the
// focus of an override-redirect window only by the focus changes it hears
// after its own last focus request (see TakeFocus).
bool WindowManagerIsMutter();

// The window system's part for the windows on X11.
void KeepOffTaskbar(QWidget* window);
void CentreOnScreen(QWidget* window);
std::unique_ptr<WindowSystem::FrameWait> FollowFrames(QWidget* window);
std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long window)> pressed);
void AskToActivate(unsigned long window);

// A top-level window as the press watch sees it when a press lands on the
// window it lays over the screen under GNOME Shell on Wayland.
struct TopLevel {
  QRect frame;
  bool shown = false;  // viewable, and not an input-only window
  bool ours = false;   // one of the program's own windows
  xcb_window_t client = XCB_NONE;  // the application window in it, if any
  bool dock = false;               // the client is a panel
};
// The application window pressed on at a place, from the top-level windows
// top down: XCB_NONE for the bare desktop, nothing for a panel.
std::optional<xcb_window_t> PressedAmong(const std::vector<TopLevel>& topDown, QPoint at);
void TakeFocus(QWidget* window);

// Follows whether an XEmbed notification area (system tray) runs on the
// display's screen: changed() is called each time one starts or goes.
class XEmbedTrayWatch : public QObject {
 public:
  bool Present() { return Owner() != XCB_NONE; }
  // The tray's manager window, XCB_NONE while none runs.
  virtual xcb_window_t Owner() = 0;
};
// nullptr when the program does not run on X11.
std::unique_ptr<XEmbedTrayWatch> WatchXEmbedTray(std::function<void()> changed);

// The program's icon in an XEmbed tray: a small window of its own that the
// tray takes in, with the picture fitted to the size the tray gives and the
// tip shown while the pointer rests on it.
class XEmbedIcon {
 public:
  // A press of a button on the icon; a second press of the left button soon
  // after the first is also reported as a double-click.
  using Pressed = std::function<void(Qt::MouseButton button, bool doubleClick)>;
  virtual ~XEmbedIcon() = default;
  // Docks with the tray whose manager window is given (the one running now),
  // unless already docked there; false for none.
  virtual bool Show(xcb_window_t tray, const QIcon& icon, const QString& tip) = 0;
  // The lines below the tip's title, asked for each time the tip shows.
  virtual void SetTipLines(std::function<QString()> lines) = 0;
  virtual void Hide() = 0;
};
// nullptr when the program does not run on X11.
std::unique_ptr<XEmbedIcon> MakeXEmbedIcon(XEmbedIcon::Pressed pressed);

}  // namespace kel
