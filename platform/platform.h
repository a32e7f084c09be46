#pragma once

#include <QRect>
#include <functional>

#include "desktop.h"
#include "trayservice.h"
#include "windowsystem.h"
#include "zonetime.h"

namespace kel {

// Everything the main window asks of the machine it runs on, handed to it in
// one piece: the program passes the real ones, tests pass fakes.
struct Platform {
  TrayService& tray;               // the notification-area icon
  Desktop& desktop;                // message boxes and starting other programs
  std::function<TDateTime()> now;  // the local date and time
  ZoneLocale locale;               // day names and time formats
  std::function<QRect()> screen;   // the full primary screen
  WindowSystem& windows;           // placement, frames, presses elsewhere, focus
};

// The running desktop's: the system clock and locale, the primary screen and
// the window system.
Platform SystemPlatform(TrayService& tray, Desktop& desktop);

}  // namespace kel
