#pragma once

namespace kel {

// Whether the main window shows, what dismisses it and where its keyboard
// focus goes, decided from the events alone: the window turns them into
// inputs here and carries out the actions it is given back. Nothing is
// looked at in between.
//
// Activations are the toolkit's: it hears the window system's focus news and
// counts a loss followed within moments by a gain as no change at all. So a
// window hidden and shown again at once keeps the activation it had, and the
// loss from when it was hidden may still come after the new showing, followed
// at once by the gain. Such a loss is held until the news queued with it has
// been heard (Settled()), and dismisses the window only when no gain came.
class Presence {
 public:
  // What the window is to do, any of them in this order.
  enum Act : unsigned {
    Nothing = 0,          // refused, or nothing to do
    Foreground = 1 << 0,  // raise the window and ask for the activation
    SlideIn = 1 << 1,     // from the screen's bottom edge to its resting place
    SlideOut = 1 << 2,    // below the edge, then hide
    ActivatePressed = 1 << 3,  // after the slide out: the window pressed on
    FocusBack = 1 << 4,   // the keyboard back to the control that had it
    Rest = 1 << 5,        // to the resting place on the screen as it is now
    AwaitNews = 1 << 6,   // call Settled() once the news queued now is heard
  };
  using Acts = unsigned;

  enum class Asked {
    Icon,      // a left press on the icon
    Keyboard,  // `kelvorane --show`
    MenuItem,  // the menu's "Kelvorane", which slides in also when showing
  };

  Acts ShowAsked(Asked how);
  Acts CloseAsked();  // Close, Esc
  Acts Activated();   // the window became the active one
  Acts Deactivated(); // the program lost the activation
  Acts Settled();
  // A press on another program's window or the bare desktop.
  Acts PressedElsewhere();
  // A box (modal dialog, message box, question) or a menu of the program's
  // own opened or closed.
  Acts BoxOpened();
  Acts BoxClosed();
  Acts MenuOpened();
  Acts MenuClosed();
  // The session's screen lock came on or went.
  Acts LockChanged(bool locked);
  // Screens came, went or changed size.
  Acts ScreensChanged();

  bool Shown() const { return shown_; }

 private:
  Acts Show();
  Acts Dismiss();

  // Whether the window had the activation since it was last shown: not,
  // only as carried over from the showing before, or in this showing.
  enum class Activation { None, Carried, Heard };

  bool shown_ = false;
  bool active_ = false;  // as the toolkit last said
  Activation activatedSinceShown_ = Activation::None;
  bool lossHeld_ = false;  // a loss waits for Settled()
  int boxes_ = 0, menus_ = 0;
  bool locked_ = false;
};

}  // namespace kel
