#include "commandline.h"

#include <QCommandLineParser>
#include <QMetaObject>
#include <QStringList>
#include <cstdlib>
#include <string_view>

#include "Main.h"
#include "logging.h"
#include "showrequest.h"

namespace kel {
namespace {

constexpr const char* ProgramVersion = "1.21";

// The options every Qt program takes: those of QGuiApplication and
// QApplication, and those of Qt's X11 platform. Qt reads each as -name or
// --name, with its value in the next argument (only -style and -stylesheet
// also as -name=value); they are handed to it in that form.
struct QtOption {
  std::string_view name;
  bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"session", true},
    {"style", true}, {"stylesheet", true}, {"qmljsdebugger", true},
    {"reverse", false}, {"widgetcount", false}, {"testability", false},
    // Qt's X11 platform
    {"display", true}, {"geometry", true}, {"title", true}, {"icon", true}, {"name", true}, {"visual", true},
    {"nograb", false}, {"dograb", false},
};

// The Qt option an argument names, with the value given after '=' if any.
const QtOption* FindQtOption(std::string_view arg, std::optional<std::string>& value) {
  if (arg.size() < 2 || arg[0] != '-') return nullptr;
  arg.remove_prefix(arg[1] == '-' ? 2 : 1);
  const auto equals = arg.find('=');
  const std::string_view name = arg.substr(0, equals);
  for (const QtOption& option : QtOptions) {
    if (option.name != name) continue;
    if (equals != std::string_view::npos) value = std::string(arg.substr(equals + 1));
    return &option;
  }
  return nullptr;
}

}  // namespace

CommandLine::CommandLine(int argc, char* argv[]) : qtArgs_{argc > 0 ? argv[0] : "kelvorane"} {
  QStringList arguments{QString::fromStdString(qtArgs_.front())};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<std::string> value;
    const QtOption* option = FindQtOption(arg, value);
    if (!option) {
      arguments << QString::fromLocal8Bit(argv[i]);
      if (arg == "--") {
        for (++i; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
      }
      continue;
    }
    if (!option->takesValue && value) {
      Refuse("'-" + std::string(option->name) + "' takes no value.");
      return;
    }
    if (option->takesValue && !value) {
      if (i + 1 == argc) {
        Refuse("Missing value after '" + std::string(arg) + "'.");
        return;
      }
      value = argv[++i];
    }
    // Start-up chooses the desktop from the environment, which Qt reads too.
    if (option->name == "platform") {
      qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*value));
    } else if (option->name == "display") {
      qputenv("DISPLAY", QByteArray::fromStdString(*value));
    } else {
      qtArgs_.push_back("-" + std::string(option->name));
      if (value) qtArgs_.push_back(*value);
    }
  }
  for (std::string& a : qtArgs_) qtArgv_.push_back(a.data());
  qtArgv_.push_back(nullptr);
  qtArgc_ = static_cast<int>(qtArgs_.size());

  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(QString(ApplicationTitle) + ": the time in the cities of the world, from the notification area.");
  const QCommandLineOption show("show", "Shows the window of the running program (starts one if none runs).");
  const QCommandLineOption help(QStringList{"h", "help"}, "Prints these options.");
  const QCommandLineOption version(QStringList{"v", "version"}, "Prints the version.");
  parser.addOptions({show, help, version});

  if (!parser.parse(arguments)) {
    Refuse(parser.errorText().toStdString());
    return;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Refuse("Unexpected argument '" + parser.positionalArguments().constFirst().toStdString() + "'.");
    return;
  }
  if (parser.isSet(help)) {
    // Without an application object the parser cannot name the program.
    answer_ = parser.helpText().replace("<executable_name>", "kelvorane").toStdString() +
              "\nQt's own options are taken too, as by every Qt program: -style, -stylesheet,\n"
              "-platform, -display, -reverse, -qwindowgeometry and the others.\n";
    exitNow_ = 0;
    return;
  }
  if (parser.isSet(version)) {
    answer_ = std::string(ApplicationTitle) + " " + ProgramVersion + "\n";
    exitNow_ = 0;
    return;
  }
  show_ = parser.isSet(show);
}

void CommandLine::Refuse(const std::string& error) {
  answer_ = "kelvorane: " + error + "\nTry 'kelvorane --help'.\n";
  exitNow_ = 2;
}

bool CommandLine::HandedToRunningCopy() const { return show_ && AskRunningProgramToShow(); }

void CommandLine::Serve(TForm1& form) const {
  // Without them this copy runs on, and a later --show starts another.
  if (!ListenForShowRequests(&form, [&form] { form.ShowRequested(); })) qCDebug(lcShow) << "this copy takes no --show requests";
  if (show_) QMetaObject::invokeMethod(&form, [&form] { form.ShowRequested(); }, Qt::QueuedConnection);
}

}  // namespace kel
