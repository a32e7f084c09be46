#pragma once

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace kel {

// Keeps a top-level window off the taskbar and the pager on X11 (no-op
// elsewhere). Call before every show: the window manager forgets the state
// when the window is hidden.
void KeepOffTaskbar(QWidget* window);

// Places a window about to be shown so that its whole frame, title bar
// included, is centred on the primary screen. On X11 the window manager is
// asked for the frame's size before the window is mapped; elsewhere (or when
// the window manager does not say) the platform's known frame margins count.
void CentreOnScreen(QWidget* window);

// Waits until the display has shown what was drawn so far: its next frame
// after the X server carried out the requests made until now, 50 ms at most.
// Where frames cannot be followed, only until the X server has carried them
// out.
void WaitForFrame(QWidget* window);

// Whether the X display named by DISPLAY accepts a connection (true where the
// program is built without X11 support: Qt then says what is wrong).
bool X11DisplayReachable();

// Whether an XEmbed notification area (system tray) runs on the X display.
bool XEmbedTrayPresent();

// Calls pressed(window) for each mouse button press on the X display that
// lands neither on one of the program's own windows nor on a panel (a dock
// window, where notification areas are), for as long as the returned object
// lives; window is the application window pressed on, 0 for the bare desktop.
// nullptr where presses cannot be watched. The window manager's focus does
// not always follow such a press: some keep the focus where they last put it,
// and the main window takes the focus without them.
std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long window)> pressed);

// Asks the window manager to activate an application window, as its own
// click on it would (nothing for 0).
void AskToActivate(unsigned long window);

// Calls changed() each time an XEmbed notification area starts or goes on the
// X display, for as long as the returned object lives; nullptr when the
// program does not run on X11.
std::unique_ptr<QObject> WatchXEmbedTray(std::function<void()> changed);

}  // namespace kel
