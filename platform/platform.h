#pragma once

#include <QRect>
#include <functional>

#include "desktop.h"
#include "trayservice.h"
#include "windowsystem.h"
#include "zones.h"

namespace kel {

// Everything the main window asks of the machine it runs on, handed to it in
// one piece: the program passes the real ones, tests pass fakes.
struct Platform {
  TrayService& tray;               // the notification-area icon
  Desktop& desktop;                // message boxes and starting other programs
  std::function<Moment()> now;     // the machine's clock: its local time and the instant
  ZoneLocale locale;               // day names and time formats
  std::function<QRect()> screen;   // the full primary screen
  WindowSystem& windows;           // placement, frames, presses elsewhere, focus
  const ZoneSource& zones;         // the machine's zone data and its own zone
};

// The running desktop's: the system clock, locale and zone data, the primary
// screen and the window system.
Platform SystemPlatform(TrayService& tray, Desktop& desktop);

}  // namespace kel
