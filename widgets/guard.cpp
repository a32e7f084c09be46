#include "guard.h"

#include <QString>
#include <cstdio>

#include "desktop.h"

namespace kel {

void ReportError(Desktop& desktop, const std::exception& e) noexcept {
  // Also on standard error, where a session's log keeps it.
  std::fprintf(stderr, "kelvorane: %s\n", e.what());
  try {
    desktop.ShowError(QString::fromUtf8(e.what()));
  } catch (...) {
    // Nothing sensible is left to do when even the error box fails.
  }
}

}  // namespace kel
