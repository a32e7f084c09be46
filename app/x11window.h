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

// Whether the X display named by DISPLAY accepts a connection (true where the
// program is built without X11 support: Qt then says what is wrong).
bool X11DisplayReachable();

// Whether an XEmbed notification area (system tray) runs on the X display.
bool XEmbedTrayPresent();

// Calls changed() each time an XEmbed notification area starts or goes on the
// X display, for as long as the returned object lives; nullptr when the
// program does not run on X11.
std::unique_ptr<QObject> WatchXEmbedTray(std::function<void()> changed);

}  // namespace kel
