#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kel {

class TForm1;

// The program's options: --show, --help and --version, beside Qt's own.
//
//   kelvorane            starts the program, hidden, with its icon
//   kelvorane --show     asks the running copy to show its window; with none
//                        running, starts one that shows its window at once
//   kelvorane --help     prints the options; --version prints the version
//
// Qt's own options (-style, -stylesheet, -platform, -display, -reverse,
// -qwindowgeometry, ...) are set apart first, as -name value or -name=value,
// and handed to the application object, which takes them; -platform and
// -display become QT_QPA_PLATFORM and DISPLAY, where the start-up looks for
// the desktop. --help, --version and a wrong option are dealt with before
// anything else: no display is needed and no file is touched.
class CommandLine {
 public:
  CommandLine(int argc, char* argv[]);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The exit status when the program ends here, before any window system:
  // 0 after --help or --version, 2 after a wrong option; Answer() is then
  // the text to tell the user (for a wrong option, an error).
  std::optional<int> ExitNow() const { return exitNow_; }
  const std::string& Answer() const { return answer_; }

  // The arguments for the application object: the program's name and Qt's
  // options. They live as long as this object.
  int& QtArgc() { return qtArgc_; }
  char** QtArgv() { return qtArgv_.data(); }

  // After the application object exists: true when a running copy took the
  // --show request, and this copy ends.
  bool HandedToRunningCopy() const;

  // Once the main window is built: it takes the --show requests of later
  // copies, and shows itself now when this copy was started with --show.
  void Serve(TForm1& form) const;

 private:
  void Refuse(const std::string& error);

  std::optional<int> exitNow_;
  std::string answer_;
  bool show_ = false;
  std::vector<std::string> qtArgs_;
  std::vector<char*> qtArgv_;
  int qtArgc_ = 0;
};

}  // namespace kel
