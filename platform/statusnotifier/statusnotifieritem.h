#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <memory>

class QMenu;

namespace kel {

// The watcher's answer to a request to list the item.
enum class Registration { Accepted, Refused, NoAnswer };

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

  // Exports the item and asks the watcher to list it; answered(reply) comes
  // from the event loop, unless the item is hidden first. Calling it again (a
  // new watcher) registers it again.
  void Show(const QIcon& icon, const QString& tip, QMenu* menu, std::function<void(Registration)> answered);
  // Takes the item off the bus; the watcher drops it.
  void Hide();
  // The tip's text below its title, kept for the host to read.
  void SetTipText(const QString& text);
  // Whether a watcher's name for an item (the service, or the service and
  // the path) names this one.
  bool NamedBy(const QString& item) const { return item == service_ || item.startsWith(service_ + '/'); }

  // Whether a StatusNotifier host has registered with a watcher, answered
  // from the event loop while context lives: false when there is no watcher,
  // nothing when it does not answer within a few seconds, and then what it
  // says if it answers later (a busy shell at login may).
  static void AskHostRegistered(QObject* context, std::function<void(std::optional<bool>)> answered);
  static const QString WatcherService;
  // How long a watcher has to answer; and, for whether a host is
  // registered, how long a late answer is still taken.
  static constexpr int AnswerMs = 3000;
  static constexpr int LateAnswerMs = 25'000;

 signals:
  void Activated(QPoint at);           // the primary click
  void SecondaryActivated(QPoint at);  // the middle button
  void MenuRequested(QPoint at);       // a host that shows no menu of its own

 private:
  void RegisterWithWatcher(std::function<void(Registration)> answered);

  QString service_;
  std::unique_ptr<SniItemObject> item_;
  std::unique_ptr<SniMenuObject> menu_;
  bool shown_ = false;
  // The registration being answered; dropped when the item hides.
  std::unique_ptr<QObject> pending_;
};

}  // namespace kel
