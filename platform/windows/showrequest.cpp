// Not carried yet on Windows (a window message will): `--show` starts a copy
// that shows its window.
#include "showrequest.h"

namespace kel {

bool AskRunningProgramToShow() { return false; }
bool ListenForShowRequests(QObject*, std::function<void()>) { return false; }

}  // namespace kel
