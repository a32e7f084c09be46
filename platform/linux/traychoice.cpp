#include "traychoice.h"

#include <algorithm>
#include <utility>

#include "logging.h"

namespace kel {

void TrayChoice::Show() {
  wanted_ = true;
  Reconsider();
}

void TrayChoice::Hide() {
  wanted_ = false;
  ++asked_;
  StopAsking();
  Leave();
}

void TrayChoice::Reconsider() {
  if (!wanted_) return;
  ++asked_;
  // An XEmbed tray still runs: nothing to ask. It may be a new one in the
  // place of the one in use (which then lets the icon go): the icon docks
  // with whichever runs.
  if (kind_ == Kind::XEmbed && areas_.XEmbedTrayPresent()) {
    // Gone before it took the icon: the next change says what runs then.
    if (!areas_.ShowXEmbedIcon()) Leave();
    return;
  }
  Ask();
}

// A watcher that answers late is answered Silent first, and then with what it
// says: the second answer counts too while nothing has changed since.
void TrayChoice::Ask() {
  const unsigned asked = ++asked_;
  areas_.AskHostRegistered([this, asked](Host host) {
    if (asked == asked_) {
      if (host != Host::Silent) hostAnswering_ = host == Host::Registered;
      Decide(host);
    } else {
      qCDebug(lcTray) << "an answer about the StatusNotifier host came after a change and was dropped";
    }
  });
}

void TrayChoice::Dropped() {
  if (!wanted_ || kind_ != Kind::StatusNotifier) return;
  if (listedAgain_ < ListAgainAtMost) {
    ++listedAgain_;
    qCDebug(lcTray) << "the StatusNotifier watcher dropped the item - asking it to list it again";
    Reconsider();
    return;
  }
  // It keeps doing so: the icon goes where it stays, and the watcher is
  // tried again later.
  qCDebug(lcTray) << "the StatusNotifier watcher keeps dropping the item - trying an XEmbed tray";
  ++asked_;
  Leave();
  FallBack();
  AskAgainLater();
}

// Asked even while the icon is on an XEmbed tray: the watcher, not the
// tray, is what is in doubt. The next pause starts at once, so that an
// answer overtaken by a change does not end the asking; an answer that
// settles it calls the pause off.
void TrayChoice::AskAgain() {
  askingAgain_ = false;
  ++pauses_;
  if (!wanted_ || kind_ == Kind::StatusNotifier) return;
  qCDebug(lcTray) << "asking the StatusNotifier watcher again";
  AskAgainLater();
  Ask();
}

void TrayChoice::AskAgainLater() {
  using namespace std::chrono_literals;
  if (std::exchange(askingAgain_, true)) return;
  constexpr std::chrono::milliseconds first = 5s, longest = 5min;
  const auto pause = std::min(first * (1 << std::min(pauses_, 8)), longest);
  areas_.AskAgainIn(pause);
}

void TrayChoice::StopAsking() {
  if (std::exchange(askingAgain_, false)) areas_.AskAgainIn(std::nullopt);
}

void TrayChoice::Decide(Host host) {
  if (host != Host::Registered) {
    qCDebug(lcTray) << (host == Host::Silent ? "the StatusNotifier watcher is silent" : "no StatusNotifier host") << "- trying an XEmbed tray";
    FallBack();
    // No host: the watcher says when one registers.
    if (host == Host::Silent) {
      AskAgainLater();
    } else {
      StopAsking();
    }
    return;
  }
  // Registered again even when it is the host in use: a new watcher does not
  // know the item.
  if (kind_ == Kind::XEmbed) Leave();
  itemOnBus_ = true;
  const unsigned asked = asked_;
  areas_.RegisterItem([this, asked](Registration reply) {
    if (asked == asked_) Registered(reply);
  });
}

void TrayChoice::Registered(Registration reply) {
  if (reply == Registration::Accepted) {
    Take(Kind::StatusNotifier);
    return;
  }
  // Refused or not answered: the item is not listed anywhere. The next change
  // asks again.
  qCDebug(lcTray) << "the StatusNotifier watcher" << (reply == Registration::Refused ? "refused the item" : "did not answer the registration")
                  << "- trying an XEmbed tray";
  FallBack();
  if (reply == Registration::NoAnswer) AskAgainLater();
}

void TrayChoice::FallBack() {
  if (kind_ == Kind::XEmbed && areas_.XEmbedTrayPresent()) return;
  Leave();
  if (areas_.XEmbedTrayPresent() && areas_.ShowXEmbedIcon()) Take(Kind::XEmbed);
}

namespace {

const char* Named(TrayChoice::Kind kind) {
  switch (kind) {
    case TrayChoice::Kind::XEmbed: return "an XEmbed tray";
    case TrayChoice::Kind::StatusNotifier: return "a StatusNotifier host";
    case TrayChoice::Kind::None: break;
  }
  return "no notification area";
}

}  // namespace

void TrayChoice::Take(Kind kind) {
  if (kind != kind_) qCDebug(lcTray) << "the icon is on" << Named(kind);
  kind_ = kind;
  if (kind == Kind::StatusNotifier) StopAsking();
  if (!std::exchange(everShown_, true)) areas_.FirstShown();
}

void TrayChoice::Leave() {
  if (itemOnBus_) areas_.RemoveItem();
  if (kind_ == Kind::XEmbed) areas_.HideXEmbedIcon();
  itemOnBus_ = false;
  if (kind_ != Kind::None) qCDebug(lcTray) << "the icon left" << Named(kind_);
  kind_ = Kind::None;
}

}  // namespace kel
