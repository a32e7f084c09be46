#include "traychoice.h"

namespace kel {

void TrayChoice::Show() {
  wanted_ = true;
  Reconsider();
}

void TrayChoice::Hide() {
  wanted_ = false;
  ++asked_;
  Leave();
}

void TrayChoice::Reconsider() {
  if (!wanted_) return;
  const unsigned asked = ++asked_;
  // An XEmbed tray still runs: nothing to ask. It may be a new one in the
  // place of the one in use (which then lets the icon go): the icon docks
  // with whichever runs.
  if (kind_ == Kind::XEmbed && areas_.XEmbedTrayPresent()) {
    areas_.ShowXEmbedIcon();
    return;
  }
  areas_.AskHostRegistered([this, asked](Host host) {
    if (asked == asked_) Decide(host);
  });
}

void TrayChoice::Decide(Host host) {
  if (host != Host::Registered) {
    FallBack();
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
  FallBack();
}

void TrayChoice::FallBack() {
  if (kind_ == Kind::XEmbed && areas_.XEmbedTrayPresent()) return;
  Leave();
  if (areas_.XEmbedTrayPresent() && areas_.ShowXEmbedIcon()) Take(Kind::XEmbed);
}

void TrayChoice::Take(Kind kind) {
  kind_ = kind;
  everShown_ = true;
}

void TrayChoice::Leave() {
  if (itemOnBus_) areas_.RemoveItem();
  if (kind_ == Kind::XEmbed) areas_.HideXEmbedIcon();
  itemOnBus_ = false;
  kind_ = Kind::None;
}

}  // namespace kel
