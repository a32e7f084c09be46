// The process on a Linux desktop: the window system chosen before Qt starts,
// and the termination signals turned into close requests.
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QThreadPool>
#include <csignal>
#include <cstdio>

#include "processlife.h"
#include "x11.h"

namespace kel {
namespace {

int signalPipe[2] = {-1, -1};

extern "C" void OnSignal(int sig) {
  const char c = static_cast<char>(sig);
  [[maybe_unused]] const auto n = write(signalPipe[1], &c, 1);
}

bool WaylandPluginInstalled() {
  QStringList dirs = qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts);
  dirs << QLibraryInfo::path(QLibraryInfo::PluginsPath);
  for (const QString& dir : dirs) {
    if (!QDir(dir + "/platforms").entryList({"libqwayland*"}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

// A Wayland window cannot place itself at the screen's corner, so a Wayland
// session runs through XWayland unless the user chose a platform.
bool ChooseWindowSystem() {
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
    if (!X11DisplayReachable()) {
      std::fprintf(stderr, "kelvorane: cannot connect to the graphical desktop at DISPLAY=%s\n", qgetenv("DISPLAY").constData());
      return false;
    }
  }
  if (!platform.isEmpty()) qputenv("QT_QPA_PLATFORM", platform);
  return true;
}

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

bool PrepareProcess() {
  if (!ChooseWindowSystem()) return false;
  // A full disk or a file-size limit is reported as an error, not a crash.
  std::signal(SIGXFSZ, SIG_IGN);
  CatchCloseSignals();
  // Qt paints a large fill in parts on threads of its global pool, as many
  // as there are cores, each with a descriptor of its own and lingering 30 s
  // after: a window this size gains nothing from them. One thread, kept, so
  // that the program's descriptors stay as they are however often it shows.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
  // Through shared memory each paint of the clock would wait first for a round
  // trip to the X server (Qt's sync, lest it draw into memory the server
  // still reads): a second wake-up every second, and as much X server time.
  // Without it Qt keeps the window's picture in a pixmap on the server and
  // sends only what changed: each second, the few pixels round the clock's
  // second hand.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  return true;
}

void ListenForTermination(QObject* owner, std::function<void(int)> request) {
  if (signalPipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [request = std::move(request)] {
    char sigs[16];
    const auto n = read(signalPipe[0], sigs, sizeof sigs);
    for (ssize_t i = 0; i < n; ++i) request(128 + static_cast<unsigned char>(sigs[i]));
  });
}

}  // namespace kel
