#include "readme.h"

#include "desktop.h"
#include "safefile.h"

namespace kel {

void ShowReadme() {
  if (!FileExists(ReadmeFileName)) {
    TheDesktop().ShowMessage("The file seems to be missing!");
    return;
  }
#ifdef Q_OS_WIN
  TheDesktop().StartDetached("notepad", {ReadmeFileName});
#else
  TheDesktop().StartDetached("xdg-open", {ReadmeFileName});
#endif
}

}  // namespace kel
