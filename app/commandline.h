#pragma once

#include <optional>

class QWidget;

namespace kel {

class TForm1;

// The program's options: --show, --help and --version.
//
//   kelvorane            starts the program, hidden, with its icon
//   kelvorane --show     asks the running copy to show its window; with none
//                        running, starts one that shows its window at once
//   kelvorane --help     prints the options; --version prints the version
//
// --help, --version and a wrong option are dealt with before anything else:
// no display is needed and no file is touched.
class CommandLine {
 public:
  CommandLine(int argc, char* argv[]);

  // The exit status when the program ends here, before any window system:
  // 0 after --help or --version, 2 after a wrong option (with a line on
  // standard error).
  std::optional<int> ExitNow() const { return exitNow_; }

  // After the application object exists: true when a running copy took the
  // --show request, and this copy ends.
  bool HandedToRunningCopy() const;

  // Once the main window is built: it takes the --show requests of later
  // copies, and shows itself now when this copy was started with --show.
  void Serve(TForm1& form) const;

 private:
  std::optional<int> exitNow_;
  bool show_ = false;
};

}  // namespace kel
