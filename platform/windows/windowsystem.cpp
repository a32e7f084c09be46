// The window system on Windows: what Qt does for the windows is all there is
// so far.
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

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
  void WaitForFrame(QWidget*) override { QGuiApplication::sync(); }
  std::unique_ptr<QObject> WatchPressesElsewhere(std::function<void(unsigned long)>) override { return nullptr; }
  void AskToActivate(unsigned long) override {}
};

}  // namespace

WindowSystem& SystemWindows() {
  static Win32WindowSystem windows;
  return windows;
}

}  // namespace kel
