#include "desktop.h"

namespace kel {

QString TextViewer() { return "notepad"; }

}  // namespace kel
