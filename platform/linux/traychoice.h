#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "statusnotifieritem.h"

namespace kel {

// What a StatusNotifier watcher says about hosts: one is registered, none
// is (or there is no watcher), or it did not answer in time.
enum class Host { Registered, Absent, Silent };

// What the tray's choice of notification area asks of the desktop. The
// program's asks the X display and the session bus; tests fake it. Answers
// come at once, later from the event loop, or never.
class NotificationAreas {
 public:
  virtual ~NotificationAreas() = default;
  // Whether an XEmbed tray runs on the display (followed by events: no
  // question goes to the display).
  virtual bool XEmbedTrayPresent() = 0;
  // Whether a StatusNotifier host is registered with a watcher. A watcher
  // whose time is up is answered Silent, and then, should it answer later,
  // with what it says.
  virtual void AskHostRegistered(std::function<void(Host)> answer) = 0;
  // Puts the item on the bus and asks the watcher to list it.
  virtual void RegisterItem(std::function<void(Registration)> answer) = 0;
  virtual void RemoveItem() = 0;
  // Shows the XEmbed icon, docked with the tray that runs now (again when
  // that is a new one); false when no tray takes it.
  virtual bool ShowXEmbedIcon() = 0;
  virtual void HideXEmbedIcon() = 0;
  // The icon is on a notification area for the first time this run.
  virtual void FirstShown() {}
  // TrayChoice::AskAgain() is to be called once after pause; nothing: not
  // at all (a pause asked for before is called off).
  virtual void AskAgainIn(std::optional<std::chrono::milliseconds> pause) = 0;
};

// Which notification area has the icon. A StatusNotifier host is preferred;
// the kind in use is kept while its area runs; when it goes, or a watcher
// refuses the item or does not answer, the icon moves to the other kind if
// that runs, or waits for the next change (an area starts or goes, a watcher
// comes or goes, a host registers or leaves), which is asked about again.
// A watcher that does not answer counts as no host until it does: it is
// asked again after a pause, as is one that keeps dropping the item, and a
// longer pause each time (5 s, 10 s, 20 s, ... 5 minutes); when it then
// says a host is registered, the icon moves there. Nothing else is looked
// at in between.
class TrayChoice {
 public:
  enum class Kind { None, XEmbed, StatusNotifier };

  explicit TrayChoice(NotificationAreas& areas) : areas_(areas) {}

  void Show();
  void Hide();
  // Something changed among the notification areas.
  void Reconsider();
  // The watcher dropped the item while it was listed and the program did
  // not take it off the bus. GNOME Shell's AppIndicator extension does now
  // and then, when reading the item's properties fails: it is asked to list
  // it again, a few times a run at most.
  void Dropped();
  // The pause asked for by AskAgainIn() is over.
  void AskAgain();

  Kind Current() const { return kind_; }
  // Whether the icon was on a notification area at some time since Show().
  bool EverShown() const { return everShown_; }
  // Whether the watcher's latest answer said a host is registered.
  bool HostAnswering() const { return hostAnswering_; }

 private:
  void Decide(Host host);
  void Registered(Registration reply);
  void FallBack();
  void Take(Kind kind);
  void Leave();
  void Ask();
  // The watcher is at fault: it is asked again after a pause, unless that
  // is already due.
  void AskAgainLater();
  void StopAsking();

  NotificationAreas& areas_;
  Kind kind_ = Kind::None;
  bool wanted_ = false;
  bool itemOnBus_ = false;
  bool everShown_ = false;
  bool hostAnswering_ = false;
  bool askingAgain_ = false;  // a pause runs
  int pauses_ = 0;            // how many ran out
  static constexpr int ListAgainAtMost = 3;
  int listedAgain_ = 0;
  // Counts the changes: an answer to a question asked before the latest one
  // is dropped.
  unsigned asked_ = 0;
};

}  // namespace kel
