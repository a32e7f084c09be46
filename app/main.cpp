// Kelvorane: starts hidden with only its notification-area icon.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

#include "Main.h"
#include "desktop.h"

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void OnSignal(int) {
  const char c = 1;
  [[maybe_unused]] const auto n = write(signalPipe[1], &c, 1);
}

// A Wayland window cannot place itself at the screen's corner; run through
// XWayland unless the user chose a platform.
void PreferXcbOnWayland() {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  const bool wayland = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (wayland && !qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}

// Catches the termination signals from the very start, so that none ends the
// program without its shutdown.
bool CatchCloseSignals() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return false;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  PreferXcbOnWayland();
  // A full disk or a file-size limit is reported as an error, not a crash.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool signalsCaught = CatchCloseSignals();

  QApplication app(argc, argv);
  QApplication::setApplicationName(kel::ApplicationTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  // The icon goes up before the window is built: the tray embeds it while
  // the rest of start-up runs. The main window then installs it as its own.
  std::unique_ptr<kel::TrayService> tray = kel::MakeSystemTray();
  kel::InitResources();
  tray->Add(QIcon(kel::MainIconResource), kel::ApplicationTitle);
  kel::TForm1 form(*tray, kel::SystemSeams());

  // Termination signals and the session's end are close requests: the icon
  // goes and the 12/24 choice is kept. A signal that came during start-up
  // waits in the pipe until the loop runs.
  if (signalsCaught) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
      char buf[16];
      [[maybe_unused]] const auto n = read(signalPipe[0], buf, sizeof buf);
      form.close();
    });
  }
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager&) { form.close(); });

  return QApplication::exec();
}
