/*
 * Keeps one process-wide list of showing tips and sends an accessibility event as each joins or
 * leaves it.
 */
#include "drawntip.h"

#include <QAccessible>

namespace kel {
namespace {

QList<DrawnTip*>& Showing() {
  static QList<DrawnTip*> tips;
  return tips;
}

void Tell(DrawnTip* tip, QAccessible::Event what) {
  QAccessibleEvent event(tip, what);
  QAccessible::updateAccessibility(&event);
}

}  // namespace

DrawnTip::~DrawnTip() { Hide(); }

void DrawnTip::Show(const QString& text, const QRect& place) {
  // Showing again first announces the old tip gone, so none is listed twice.
  Hide();
  text_ = text;
  place_ = place;
  Showing().append(this);
  Tell(this, QAccessible::ObjectShow);
}

void DrawnTip::Hide() {
  // A tip not listed, as on a second Hide, sends no event.
  if (!Showing().removeOne(this)) return;
  Tell(this, QAccessible::ObjectHide);
}

bool DrawnTip::Shown() const { return Showing().contains(this); }

QList<DrawnTip*> DrawnTip::ShownTips() { return Showing(); }

}  // namespace kel
