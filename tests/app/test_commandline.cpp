// The command line: the program's options, and Qt's own set apart for the
// application object.
#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "commandline.h"

namespace kel::test {
namespace {

struct Outcome {
  std::optional<int> exit;
  std::string answer;  // a part of it; "" for none
  std::vector<std::string> qt;
};

Outcome Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "kelvorane");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  CommandLine line(static_cast<int>(args.size()), argv.data());
  Outcome o{line.ExitNow(), line.Answer(), {}};
  if (!o.exit) {
    EXPECT_EQ(line.QtArgv()[line.QtArgc()], nullptr);
    for (int i = 1; i < line.QtArgc(); ++i) o.qt.emplace_back(line.QtArgv()[i]);
  }
  return o;
}

struct Case {
  std::vector<std::string> args;
  std::optional<int> exit;
  std::string answer;
  std::vector<std::string> qt;
};

TEST(CommandLine, SetsQtsOwnOptionsApartAndAnswersItsOwn) {
  const Case cases[] = {
      {{}, std::nullopt, "", {}},
      {{"--show"}, std::nullopt, "", {}},
      // Qt's options in each form Qt reads, handed on as -name value
      {{"-stylesheet", "my.qss"}, std::nullopt, "", {"-stylesheet", "my.qss"}},
      {{"-stylesheet=my.qss", "--show"}, std::nullopt, "", {"-stylesheet", "my.qss"}},
      {{"--style=fusion", "-reverse", "-qwindowgeometry", "200x100+0+0", "--show"},
       std::nullopt,
       "",
       {"-style", "fusion", "-reverse", "-qwindowgeometry", "200x100+0+0"}},
      {{"--qwindowtitle", "--show"}, std::nullopt, "", {"-qwindowtitle", "--show"}},  // a value, as for Qt
      {{"-name", "clock", "-nograb"}, std::nullopt, "", {"-name", "clock", "-nograb"}},
      // --help and --version beside Qt's options
      {{"-stylesheet", "my.qss", "--version"}, 0, "Kelvorane 1.21\n", {}},
      {{"-v"}, 0, "Kelvorane 1.21\n", {}},
      {{"-style=fusion", "--help"}, 0, "--show", {}},
      {{"-h"}, 0, "-stylesheet", {}},
      // wrong ones
      {{"--bogus"}, 2, "kelvorane: Unknown option 'bogus'.\nTry 'kelvorane --help'.\n", {}},
      {{"-stylesheetx=my.qss"}, 2, "Unknown option 'stylesheetx'.", {}},
      {{"extra"}, 2, "Unexpected argument 'extra'.", {}},
      {{"--show", "-style"}, 2, "Missing value after '-style'.", {}},
      {{"-reverse=yes"}, 2, "'-reverse' takes no value.", {}},
      {{"--", "-reverse"}, 2, "Unexpected argument '-reverse'.", {}},
      {{"-hv"}, 2, "Unknown option 'hv'.", {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Outcome o = Parse(c.args);
    EXPECT_EQ(o.exit, c.exit);
    if (c.answer.empty()) {
      EXPECT_EQ(o.answer, "");
    } else {
      EXPECT_NE(o.answer.find(c.answer), std::string::npos) << o.answer;
    }
    EXPECT_EQ(o.qt, c.qt);
  }
}

// Start-up looks for the desktop in the environment before Qt starts, so the
// platform and the display given on the command line go there.
TEST(CommandLine, PlatformAndDisplayGoToTheEnvironment) {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const std::optional<QByteArray> display =
      qEnvironmentVariableIsSet("DISPLAY") ? std::optional(qgetenv("DISPLAY")) : std::nullopt;
  const Outcome o = Parse({"-platform", "minimal", "--display=:71", "-style", "fusion"});
  const QByteArray platformSet = qgetenv("QT_QPA_PLATFORM");
  const QByteArray displaySet = qgetenv("DISPLAY");
  qputenv("QT_QPA_PLATFORM", platform);
  if (display) {
    qputenv("DISPLAY", *display);
  } else {
    qunsetenv("DISPLAY");
  }
  EXPECT_EQ(o.exit, std::nullopt);
  EXPECT_EQ(platformSet, "minimal");
  EXPECT_EQ(displaySet, ":71");
  EXPECT_EQ(o.qt, (std::vector<std::string>{"-style", "fusion"}));
}

}  // namespace
}  // namespace kel::test
