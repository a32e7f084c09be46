/*
 * Passes each call on the window system interface to a free function that does the work, X11's for
 * windows and presses and Linux's for the session lock, through one shared object that holds no
 * state.
 */
#include "windowsystem.h"

#include <QWidget>
#include <QWindow>

#include "sessionlock.h"
#include "x11.h"

namespace kel {
namespace {

class X11WindowSystem final : public WindowSystem {
 public:
  // The kel:: is needed here and below: a bare name would find the member itself, which would then
  // call itself without end.
  void KeepOffTaskbar(QWidget* window) override { kel::KeepOffTaskbar(window); }
  void CentreOnScreen(QWidget* window) override { kel::CentreOnScreen(window); }
  std::unique_ptr<FrameWait> FollowFrames(QWidget* window) override { return kel::FollowFrames(window); }
  std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long)> pressed) override {
    return kel::WatchPressesElsewhere(std::move(pressed));
  }
  void AskToActivate(unsigned long window) override { kel::AskToActivate(window); }
  void TakeFocus(QWidget* window) override { kel::TakeFocus(window); }
  void AwaitWindowManager() override { kel::AwaitWindowManager(); }
  // Qt gives the window an empty input shape and asks for no input events,
  // on the mapped window as it is.
  void LetPressesThrough(QWidget* window, bool through) override {
    // Null until the widget has its native window: a call before that changes nothing and is not
    // remembered.
    if (QWindow* w = window->windowHandle()) w->setFlag(Qt::WindowTransparentForInput, through);
  }
  bool SessionLocked() override { return LinuxSessionLocked(); }
  std::unique_ptr<QObject> WatchSessionLock(std::function<void(bool)> changed) override {
    return WatchLinuxSessionLock(std::move(changed));
  }
};

}  // namespace

WindowSystem& SystemWindows() {
  // Built at the first call and kept until the process exits; callers borrow it.
  static X11WindowSystem windows;
  return windows;
}

}  // namespace kel
