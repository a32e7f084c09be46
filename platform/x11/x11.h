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
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// A connection of the program's own to the display, beside Qt's, so that what
// it listens to and waits for does not go through Qt's event queue; with the
// standard atoms (asked for in one round trip) and the screen it was opened on.
class X11Display {
 public:
  // nullptr when the display does not accept a connection.
  static std::unique_ptr<X11Display> Open();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  xcb_connection_t* Connection() const { return ewmh_.connection; }
  xcb_ewmh_connection_t& Ewmh() { return ewmh_; }
  int Screen() const { return screen_; }
  xcb_window_t Root() const { return ewmh_.screens[screen_]->root; }
  // An atom that is not one of the standard ones.
  xcb_atom_t Atom(const char* name) const;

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

// The window manager is a wlroots compositor's (sway's and others'): it gives
// the input focus only to the windows it manages, and the keyboard (through
// the compositor) to an override-redirect window as it maps one, unless that
// one is a utility window, a menu or the like.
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
  virtual void Hide() = 0;
};
// nullptr when the program does not run on X11.
std::unique_ptr<XEmbedIcon> MakeXEmbedIcon(XEmbedIcon::Pressed pressed);

}  // namespace kel
