/*
 * Supplies the user's wording for I/O error codes, and lets an EInOutError built from a code alone
 * carry it. A code without its own wording keeps its number: 7 gives "I/O error 7".
 */
#include "inouterror.h"

namespace kel {

std::string InOutErrorText(int code) {
  switch (code) {
    case ioerr::FileNotFound: return "File not found";
    case ioerr::InvalidFilename: return "Invalid filename";
    case ioerr::TooManyOpenFiles: return "Too many open files";
    case ioerr::AccessDenied: return "File access denied";
    case ioerr::ReadBeyondEnd: return "Read beyond end of file";
    case ioerr::DiskFull: return "Disk full";
    case ioerr::InvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

EInOutError::EInOutError(int code) : EInOutError(code, InOutErrorText(code)) {}

}  // namespace kel
