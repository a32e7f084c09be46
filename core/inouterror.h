#pragma once

#include <stdexcept>
#include <string>

namespace kel {

// A failed file operation, with the code and text the user is shown.
class EInOutError : public std::runtime_error {
 public:
  EInOutError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  explicit EInOutError(int code);

  int ErrorCode() const { return code_; }

 private:
  int code_;
};

namespace ioerr {
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;
}  // namespace ioerr

// "File not found", "Disk full", ... or "I/O error <code>".
std::string InOutErrorText(int code);

// The error for a failed system call, from the system's own code (errno on
// POSIX, GetLastError() on Windows): the codes the user can act on map to the
// ones above; any other is reported as "I/O error <code>". One mapping per
// system, beside its file calls.
EInOutError SystemError(int code);

}  // namespace kel
