#include "desktop.h"

namespace kel {

// The desktop's own choice for the file's type.
QString TextViewer() { return "xdg-open"; }

}  // namespace kel
