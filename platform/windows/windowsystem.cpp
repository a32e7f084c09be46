// The window system on Windows: what Qt does for the windows is all there is
// so far.
#include <dwmapi.h>

#include <QWidget>
#include <QWindow>

#include "logging.h"
#include "windowsystem.h"

namespace kel {
namespace {

class Win32WindowSystem final : public WindowSystem {
 public:
  // A tool window has no taskbar button.
  void KeepOffTaskbar(QWidget*) override {}
  void CentreOnScreen(QWidget* window) override {
    CentreFrameOnScreen(window, window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins());
  }
  // A move is carried out when the call returns; the desktop's compositor
  // shows it at its next frame.
  std::unique_ptr<FrameWait> FollowFrames(QWidget*) override {
    struct Composition final : FrameWait {
      void Wait() override {
        if (const HRESULT result = DwmFlush(); FAILED(result)) qCDebug(lcWindows, "DwmFlush failed: 0x%08lx", static_cast<unsigned long>(result));
      }
    };
    return std::make_unique<Composition>();
  }
  std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long)>) override { return nullptr; }
  void AskToActivate(unsigned long) override {}
  // Qt's activation is carried out at once.
  void TakeFocus(QWidget*) override {}
};

}  // namespace

WindowSystem& SystemWindows() {
  static Win32WindowSystem windows;
  return windows;
}

}  // namespace kel
