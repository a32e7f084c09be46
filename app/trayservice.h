#pragma once

#include <QIcon>
#include <QMenu>
#include <QString>
#include <functional>
#include <memory>

namespace kel {

enum class TrayButton { Left, Right, Middle };
enum class TrayMouse { Press, Release, DoubleClick };

// The notification-area service: one icon with a tip that reports the mouse.
class TrayService {
 public:
  virtual ~TrayService() = default;
  virtual bool Add(const QIcon& icon, const QString& tip) = 0;  // false when refused
  virtual bool Remove() = 0;
  // The menu a StatusNotifier host shows itself (it is exported to the host
  // before the icon goes up); an XEmbed tray only reports the presses.
  virtual void SetMenu(QMenu* menu) = 0;

  std::function<void(TrayButton, TrayMouse)> OnMouse;
};

// QSystemTrayIcon: the X11 tray and the StatusNotifier tray over D-Bus.
std::unique_ptr<TrayService> MakeSystemTray();

}  // namespace kel
