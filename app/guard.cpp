#include "guard.h"

#include <QString>

#include "desktop.h"

namespace kel {

void ReportError(const std::exception& e) noexcept {
  try {
    TheDesktop().ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    // Nothing sensible is left to do when even the error box fails.
  }
}

}  // namespace kel
