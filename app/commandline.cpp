#include "commandline.h"

#include <QCommandLineParser>
#include <QMetaObject>
#include <QStringList>
#include <cstdio>

#include "Main.h"
#include "logging.h"
#include "showrequest.h"

namespace kel {
namespace {

constexpr const char* ProgramVersion = "1.21";

}  // namespace

CommandLine::CommandLine(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  QCommandLineParser parser;
  parser.setApplicationDescription(QString(ApplicationTitle) + ": the time in the cities of the world, from the notification area.");
  const QCommandLineOption show("show", "Shows the window of the running program (starts one if none runs).");
  const QCommandLineOption help(QStringList{"h", "help"}, "Prints these options.");
  const QCommandLineOption version(QStringList{"v", "version"}, "Prints the version.");
  parser.addOptions({show, help, version});

  if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
    const QString error = parser.positionalArguments().isEmpty()
                              ? parser.errorText()
                              : "Unexpected argument '" + parser.positionalArguments().constFirst() + "'.";
    std::fprintf(stderr, "kelvorane: %s\nTry 'kelvorane --help'.\n", qPrintable(error));
    exitNow_ = 2;
    return;
  }
  if (parser.isSet(help)) {
    // Without an application object the parser cannot name the program.
    std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "kelvorane")), stdout);
    exitNow_ = 0;
    return;
  }
  if (parser.isSet(version)) {
    std::printf("%s %s\n", ApplicationTitle, ProgramVersion);
    exitNow_ = 0;
    return;
  }
  show_ = parser.isSet(show);
}

bool CommandLine::HandedToRunningCopy() const { return show_ && AskRunningProgramToShow(); }

void CommandLine::Serve(TForm1& form) const {
  // Without them this copy runs on, and a later --show starts another.
  if (!ListenForShowRequests(&form, [&form] { form.ShowRequested(); })) qCDebug(lcShow) << "this copy takes no --show requests";
  if (show_) QMetaObject::invokeMethod(&form, [&form] { form.ShowRequested(); }, Qt::QueuedConnection);
}

}  // namespace kel
