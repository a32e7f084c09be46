#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

namespace kel {

class Desktop;

enum class TrayButton { Left, Right, Middle };
enum class TrayMouse { Press, Release, DoubleClick };

// The notification-area service: one icon with a tip that reports the mouse.
class TrayService : public QObject {
  Q_OBJECT

 public:
  virtual bool Add(const QIcon& icon, const QString& tip) = 0;  // false when refused
  virtual bool Remove() = 0;
  // The menu a StatusNotifier host shows itself (it is exported to the host
  // before the icon goes up); an XEmbed tray only reports the presses.
  virtual void SetMenu(QMenu* menu) = 0;

  // What the tip tells below its title (the cities and their times), asked
  // for when the tip shows or is read; TipChanged says it may have changed
  // (each minute, after an edit), for the areas that keep a tip of their own.
  void SetTipLines(std::function<QString()> lines) { tipLines_ = std::move(lines); }
  virtual void TipChanged() {}
  QString TipLines() const { return tipLines_ ? tipLines_() : QString(); }

 signals:
  // One mouse event on the icon; a menu it opens goes at `at` (the pointer,
  // or the place a StatusNotifier host asks for). Sent from the event loop,
  // never from inside the tray's own handling, so a receiver may remove the
  // icon.
  void Mouse(kel::TrayButton button, kel::TrayMouse what, QPoint at);

 private:
  std::function<QString()> tipLines_;
};

// The icon on whichever notification area the desktop runs: an XEmbed tray
// or a StatusNotifier host, and the other kind when the one in use goes.
// It tells the user through the desktop when no area is found.
std::unique_ptr<TrayService> MakeSystemTray(Desktop& desktop);

}  // namespace kel
