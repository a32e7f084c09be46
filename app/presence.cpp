#include "presence.h"

namespace kel {

Presence::Acts Presence::Show() {
  // Slid in again while showing, the window keeps the activation it has;
  // shown anew, it starts with the one the toolkit still counts.
  if (shown_) {
    activatedSinceShown_ = active_ ? Activation::Heard : Activation::None;
  } else {
    activatedSinceShown_ = active_ ? Activation::Carried : Activation::None;
  }
  shown_ = true;
  lossHeld_ = false;
  return SlideIn;
}

Presence::Acts Presence::Dismiss() {
  shown_ = false;
  lossHeld_ = false;
  return SlideOut;
}

Presence::Acts Presence::ShowAsked(Asked how) {
  if (locked_) return Nothing;
  switch (how) {
    case Asked::Icon: return Foreground | (shown_ ? Nothing : Show());
    case Asked::Keyboard:
      if (shown_ && active_) return Nothing;  // already there: no focus churn
      return Foreground | (shown_ ? Nothing : Show());
    case Asked::MenuItem: return Show();
  }
  return Nothing;
}

Presence::Acts Presence::CloseAsked() { return Dismiss(); }

Presence::Acts Presence::Activated() {
  active_ = true;
  if (shown_) {
    activatedSinceShown_ = Activation::Heard;
    lossHeld_ = false;
  }
  return Nothing;
}

// Only a loss that follows an activation of this showing dismisses the
// window: the loss from when it was last hidden may still be on its way.
Presence::Acts Presence::Deactivated() {
  active_ = false;
  if (!shown_) return Nothing;
  switch (activatedSinceShown_) {
    case Activation::Heard: return Dismiss();
    case Activation::Carried:
      lossHeld_ = true;
      return AwaitNews;
    case Activation::None: break;
  }
  return Nothing;
}

Presence::Acts Presence::Settled() {
  if (!lossHeld_ || !shown_) return Nothing;
  return Dismiss();
}

// A press elsewhere while a box or menu of the program's own is open is not
// a dismissal: the box or menu closes, the window stays.
Presence::Acts Presence::PressedElsewhere() {
  if (!shown_ || boxes_ > 0 || menus_ > 0) return Nothing;
  return Dismiss() | ActivatePressed;
}

Presence::Acts Presence::BoxOpened() {
  ++boxes_;
  return Nothing;
}

// The window manager gives the keyboard back to a window it manages; the main
// window is not one of them.
Presence::Acts Presence::BoxClosed() {
  if (boxes_ > 0) --boxes_;
  return boxes_ == 0 && menus_ == 0 && shown_ ? FocusBack : Nothing;
}

Presence::Acts Presence::MenuOpened() {
  ++menus_;
  return Nothing;
}

Presence::Acts Presence::MenuClosed() {
  if (menus_ > 0) --menus_;
  return Nothing;
}

Presence::Acts Presence::LockChanged(bool locked) {
  locked_ = locked;
  return locked && shown_ ? Dismiss() : Nothing;
}

Presence::Acts Presence::ScreensChanged() { return shown_ ? Rest : Nothing; }

}  // namespace kel
