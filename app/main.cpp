// Kelvorane: starts hidden with only its notification-area icon.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Main.h"
#include "desktop.h"
#include "x11window.h"

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void OnSignal(int sig) {
  const char c = static_cast<char>(sig);
  [[maybe_unused]] const auto n = write(signalPipe[1], &c, 1);
}

// Requests from outside to end the program: termination signals and the
// session's end. The first closes the program as Exit does, once start-up is
// done, ending any box start-up has open; a second ends it at once, so that a
// box shown while shutting down (a failed save) cannot hold it.
class CloseRequests {
 public:
  void Request(int exitStatus) {
    if (++count_ > 1) _exit(exitStatus);
    if (!form_) {
      kel::SetBoxesShown(false);
      kel::CloseOpenBoxes();
      return;
    }
    form_->close();
  }
  // Start-up is done; acts on a request that came during it.
  void Started(kel::TForm1& form) {
    form_ = &form;
    if (count_ > 0) {
      kel::SetBoxesShown(true);
      form.close();
    }
  }
  bool Closed() const { return count_ > 0; }

 private:
  int count_ = 0;
  kel::TForm1* form_ = nullptr;
};

// When the display goes away without a session manager, the window system
// layer ends the process with exit(); the 12/24 choice is still kept.
kel::TForm1* liveForm = nullptr;
extern "C" void KeepChoiceAtExit() {
  if (!liveForm) return;
  kel::SetBoxesShown(false);
  try {
    liveForm->FormDestroy();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelvorane: %s\n", e.what());
  }
}

bool WaylandPluginInstalled() {
  QStringList dirs = qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts);
  dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& dir : dirs) {
    if (!QDir(dir + "/platforms").entryList({"libqwayland*"}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// Chooses the window system before Qt does, so that a desktop that cannot be
// reached is one clear line and exit status 1, not Qt's abort. A Wayland
// window cannot place itself at the screen's corner, so a Wayland session
// runs through XWayland unless the user chose a platform.
bool ChoosePlatform() {
  QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
  const bool waylandSession = qgetenv("XDG_SESSION_TYPE") == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  if (platform.isEmpty() && waylandSession && x11) platform = "xcb";
  if (platform.startsWith("wayland") && !WaylandPluginInstalled()) {
    if (!x11) {
      std::fprintf(stderr, "kelvorane: cannot connect to a graphical desktop (Qt's Wayland support is not installed and DISPLAY is not set)\n");
      return false;
    }
    std::fprintf(stderr, "kelvorane: Qt's Wayland support is not installed; using X11 (XWayland) at DISPLAY=%s\n", qgetenv("DISPLAY").constData());
    platform = "xcb";
  }
  if (platform.isEmpty() || platform == "xcb") {
    if (!x11) {
      std::fprintf(stderr, "kelvorane: cannot connect to a graphical desktop (DISPLAY is not set)\n");
      return false;
    }
    if (!kel::X11DisplayReachable()) {
      std::fprintf(stderr, "kelvorane: cannot connect to the graphical desktop at DISPLAY=%s\n", qgetenv("DISPLAY").constData());
      return false;
    }
  }
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
  return true;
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
  if (!ChoosePlatform()) return 1;
  // A full disk or a file-size limit is reported as an error, not a crash.
  std::signal(SIGXFSZ, SIG_IGN);
  const bool signalsCaught = CatchCloseSignals();

  QApplication app(argc, argv);
  QApplication::setApplicationName(kel::ApplicationTitle);
  QApplication::setQuitOnLastWindowClosed(false);

  // Listening starts before the window is built: a box that start-up shows
  // runs its own loop, and a signal must be able to end it.
  CloseRequests requests;
  if (signalsCaught) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&requests] {
      char sigs[16];
      const auto n = read(signalPipe[0], sigs, sizeof sigs);
      for (ssize_t i = 0; i < n; ++i) requests.Request(128 + static_cast<unsigned char>(sigs[i]));
    });
  }
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&requests](QSessionManager&) { requests.Request(1); });
  std::atexit(KeepChoiceAtExit);

  // The main window puts the icon up, with its menu, in step 2 of start-up.
  std::unique_ptr<kel::Desktop> desktop = kel::MakeSystemDesktop();
  std::unique_ptr<kel::TrayService> tray = kel::MakeSystemTray(*desktop);
  kel::TForm1 form(kel::SystemPlatform(*tray, *desktop));
  liveForm = &form;
  struct Forget {
    ~Forget() { liveForm = nullptr; }
  } forget;

  requests.Started(form);
  if (requests.Closed()) return 0;
  return QApplication::exec();
}
