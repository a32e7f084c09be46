#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace kel {

// The session's lock and screen saver on Linux desktops, as the X server
// tells it (the MIT-SCREEN-SAVER extension's state, and xscreensaver's
// status on the root window) and, where the session bus has the service,
// org.freedesktop.ScreenSaver's GetActive (KDE's, xfce4-screensaver's).
bool LinuxSessionLocked();

// Calls changed(locked) when that changes, while the returned object lives.
std::unique_ptr<QObject> WatchLinuxSessionLock(std::function<void(bool locked)> changed);

}  // namespace kel
