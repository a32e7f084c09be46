#include "resources.h"

#include <QFont>
#include <QStringList>
#include <QtGlobal>

#include "accessibility.h"

// Resources live in a static library, so they are registered by hand.
static void InitKelvoraneResource() { Q_INIT_RESOURCE(kelvorane); }

namespace kel {

void InitResources() {
  static const bool done = [] {
    InitKelvoraneResource();
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "Liberation Sans", "Arimo", "Arial"});
    QFont::insertSubstitutions("Arial Narrow", {"Liberation Sans Narrow", "Arial", "Liberation Sans"});
    InstallAccessibility();
    return true;
  }();
  (void)done;
}

}  // namespace kel
