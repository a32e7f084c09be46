#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

class QMenu;

namespace kel {

class SniItemObject;
class SniMenuObject;

// The icon as a StatusNotifier item on the session bus, with its menu exported
// as a DBusMenu, so that a host draws the icon and the menu itself. The
// program's own code: Qt's item cannot be moved to another kind of tray once
// made, and drops the place a host gives for the menu.
class StatusNotifierItem : public QObject {
  Q_OBJECT

 public:
  StatusNotifierItem();
  ~StatusNotifierItem() override;

  // Exports the item and asks the watcher to list it; false when the session
  // bus refuses. Calling it again (a new watcher) registers it again.
  bool Show(const QIcon& icon, const QString& tip, QMenu* menu);
  // Takes the item off the bus; the watcher drops it.
  void Hide();

  // Whether a StatusNotifier host has registered with a watcher.
  static bool HostRegistered();
  static const QString WatcherService;

 signals:
  void Activated(QPoint at);           // the primary click
  void SecondaryActivated(QPoint at);  // the middle button
  void MenuRequested(QPoint at);       // a host that shows no menu of its own

 private:
  void RegisterWithWatcher();

  QString service_;
  std::unique_ptr<SniItemObject> item_;
  std::unique_ptr<SniMenuObject> menu_;
  bool shown_ = false;
};

}  // namespace kel
