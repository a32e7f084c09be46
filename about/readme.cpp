#include "readme.h"

#include "desktop.h"
#include "safefile.h"

namespace kel {

void ShowReadme(Desktop& desktop) {
  if (!FileExists(ReadmeFileName)) {
    desktop.ShowMessage("The file seems to be missing!");
    return;
  }
#ifdef Q_OS_WIN
  desktop.StartDetached("notepad", {ReadmeFileName});
#else
  desktop.StartDetached("xdg-open", {ReadmeFileName});
#endif
}

}  // namespace kel
