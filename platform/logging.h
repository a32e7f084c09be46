#pragma once

// What the desktop said (failed X and D-Bus replies, registrations refused or
// not answered, the tray in use changing) and what the stores reported, for
// a bug report: off by default, switched on with QT_LOGGING_RULES, e.g.
// "kelvorane.*.debug=true". The lines meant for users go on as they are.
#include <QLoggingCategory>
#include <exception>
#include <utility>

namespace kel {

Q_DECLARE_LOGGING_CATEGORY(lcTray)     // kelvorane.tray: which notification area has the icon
Q_DECLARE_LOGGING_CATEGORY(lcX11)      // kelvorane.x11: the X server's errors and the window manager
Q_DECLARE_LOGGING_CATEGORY(lcSni)      // kelvorane.sni: the StatusNotifier watcher on the session bus
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // kelvorane.store: the settings store and the table file
Q_DECLARE_LOGGING_CATEGORY(lcWindows)  // kelvorane.windows: the Windows shell and window calls
Q_DECLARE_LOGGING_CATEGORY(lcShow)     // kelvorane.show: the --show requests between copies
Q_DECLARE_LOGGING_CATEGORY(lcZones)    // kelvorane.zones: which cities follow which zone, and links dropped

}  // namespace kel

namespace kel {

// Runs step; an error it raises is logged to the category with what was
// being done, and goes on to the handler's guard as before.
template <typename Step>
decltype(auto) Logged(QMessageLogger::CategoryFunction category, const char* doing, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const std::exception& e) {
    qCDebug(category, "%s failed: %s", doing, e.what());
    throw;
  }
}

}  // namespace kel
