/*
 * Looks for the readme first and starts the viewer only when it is there.
 */
#include "readme.h"

#include "desktop.h"
#include "safefile.h"

namespace kel {

void ShowReadme(Desktop& desktop) {
  if (!FileExists(ReadmeFileName)) {
    desktop.ShowMessage("The file seems to be missing!");
    return;
  }
  desktop.StartDetached(TextViewer(), {ReadmeFileName});
}

}  // namespace kel
