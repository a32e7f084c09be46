// Kelvorane: starts hidden with only its notification-area icon.
#include <QApplication>
#include <memory>

#include "Main.h"
#include "accessibility.h"
#include "commandline.h"
#include "desktop.h"
#include "platform.h"
#include "processlife.h"

int main(int argc, char* argv[]) {
  kel::CommandLine options(argc, argv);
  if (options.ExitNow()) {
    kel::TellCommandLineUser(options.Answer(), *options.ExitNow() != 0);
    return *options.ExitNow();
  }
  if (!kel::PrepareProcess()) return 1;

  kel::JoinAccessibilityBus();
  QApplication app(options.QtArgc(), options.QtArgv());
  QApplication::setApplicationName(kel::ApplicationTitle);
  // The program goes on with no window showing; with Qt's default, closing the last visible window
  // would end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  if (options.HandedToRunningCopy()) return 0;
  kel::CloseRequests requests;

  // The main window puts the icon up, with its menu, in step 2 of start-up.
  std::unique_ptr<kel::Desktop> desktop = kel::MakeSystemDesktop();
  // Locals are destroyed in reverse order, so the form goes before the tray and the desktop it was
  // given, and the tray before the desktop.
  std::unique_ptr<kel::TrayService> tray = kel::MakeSystemTray(*desktop);
  kel::TMainState state;
  kel::TForm1 form(kel::SystemPlatform(*tray, *desktop), state);
  const auto started = requests.Started([&form] { form.close(); }, [&form] { form.FormDestroy(); });
  // A close already asked for ends the program here, before exec() starts to wait for events.
  if (requests.Closed()) return 0;
  options.Serve(form);
  return QApplication::exec();
}
