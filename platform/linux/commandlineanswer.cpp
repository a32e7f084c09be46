// The command line's answer on Linux: on the terminal it was typed in.
#include <cstdio>

#include "processlife.h"

namespace kel {

void TellCommandLineUser(const std::string& text, bool error) {
  std::fputs(text.c_str(), error ? stderr : stdout);
  std::fflush(error ? stderr : stdout);
}

}  // namespace kel
