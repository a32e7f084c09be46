#include "inouterror.h"

#include <cerrno>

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

EInOutError ErrnoError(int err) {
  switch (err) {
    case ENOENT: return EInOutError(ioerr::FileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ: return EInOutError(ioerr::InvalidFilename);
    case EMFILE:
    case ENFILE: return EInOutError(ioerr::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return EInOutError(ioerr::AccessDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return EInOutError(ioerr::DiskFull);
    default: return EInOutError(err, "I/O error " + std::to_string(err));
  }
}

}  // namespace kel
