// The process on Windows: no display to look for; the session's end comes
// through Qt's session manager.
#include "processlife.h"

namespace kel {

bool PrepareProcess() { return true; }

void ListenForTermination(QObject*, std::function<void(int)>) {}

}  // namespace kel
