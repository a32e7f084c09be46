#pragma once

#include <QMargins>
#include <QObject>
#include <functional>
#include <memory>

class QWidget;

namespace kel {

// What the windows ask of the window system beyond what Qt does for them:
// where a window goes and how it is kept, the pace of the slide, the presses
// the program would not hear of and asking for another program's activation.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Keeps a top-level window off the taskbar and the pager. Called before
  // every show: the window manager forgets the state when the window hides.
  virtual void KeepOffTaskbar(QWidget* window) = 0;

  // Places a window about to be shown so that its whole frame, title bar
  // included, is centred on the primary screen: the window manager is asked
  // for the frame's size before the window is mapped; where it does not say,
  // the frame margins Qt knows count.
  virtual void CentreOnScreen(QWidget* window) = 0;

  // Gives the keyboard to a window of the program's own that the window
  // manager does not manage, as soon as it is mapped, without waiting for the
  // event loop to hear of the map.
  virtual void TakeFocus(QWidget* window) = 0;

  // Returns once the window manager has done with what the program did until
  // now: when a window it manages goes (a box of the program's), it gives the
  // keyboard to another of its own, which a window that takes the keyboard
  // back must come after. At once where there is nothing to wait for.
  virtual void AwaitWindowManager() {}

  // Whether presses on the window go through it to what lies below, for as
  // long as it slides away: a press on the icon it passes over is the icon's.
  // Nothing where the window system does not do this.
  virtual void LetPressesThrough(QWidget* /*window*/, bool /*through*/) {}

  // The display's frames, for one showing of a window: what following them
  // needs of the window system is open while the object lives.
  class FrameWait {
   public:
    virtual ~FrameWait() = default;
    // Returns once the display has shown what was drawn so far: its next
    // frame after the window system carried out the requests made until now,
    // 50 ms at most; where frames cannot be followed, once the requests are
    // carried out. No event is handled meanwhile.
    virtual void Wait() = 0;
  };
  virtual std::unique_ptr<FrameWait> FollowFrames(QWidget* window) = 0;

  // Calls pressed(window) for each mouse button press that lands neither on
  // one of the program's own windows nor on a panel (where notification
  // areas are), for as long as the returned object lives; window is the
  // application window pressed on, 0 for the bare desktop. nullptr where
  // presses cannot be watched. The window manager's focus does not always
  // follow such a press: some keep the focus where they last put it, and the
  // main window takes the focus without them.
  virtual std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long window)> pressed) = 0;

  // Asks the window manager to activate an application window, as its own
  // click on it would (nothing for 0).
  virtual void AskToActivate(unsigned long window) = 0;

  // Whether the session is locked or its screen saver covers the screen:
  // nothing of the program's is to show over it then. False where that
  // cannot be told.
  virtual bool SessionLocked() { return false; }

  // Calls changed(locked) each time the session is locked or its screen
  // saver starts (true) and when that ends (false), for as long as the
  // returned object lives; nullptr where that cannot be followed.
  virtual std::unique_ptr<QObject> WatchSessionLock(std::function<void(bool locked)> changed) {
    (void)changed;
    return nullptr;
  }
};

// The running desktop's window system.
WindowSystem& SystemWindows();

// Centres a window with the given frame around it on the primary screen.
void CentreFrameOnScreen(QWidget* window, QMargins frame);

}  // namespace kel
