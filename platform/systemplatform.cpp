/*
 * Bundles the tray and desktop it is handed with the system's clock, locale, screen, windows and
 * zones; the zones are built once, on the first call.
 */
#include <QGuiApplication>
#include <QScreen>

#include "platform.h"
#include "systemtime.h"
#include "zonedata.h"

namespace kel {

Platform SystemPlatform(TrayService& tray, Desktop& desktop) {
  static const SystemZones zones;
  return {tray, desktop, &LocalNow, SystemZoneLocale(),
          [] {
            const QScreen* screen = QGuiApplication::primaryScreen();
            return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
          },
          SystemWindows(), zones};
}

}  // namespace kel
