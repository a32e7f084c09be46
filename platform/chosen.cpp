/*
 * Defers a chosen action to the event loop, one waiting at a time, and moves points onto the
 * closest screen. The flag is set when a call is queued and cleared when it starts or is
 * discarded. It is a plain bool without locking, so RunChosen and its context belong on one
 * thread.
 */
#include "chosen.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>
#include <memory>

namespace kel {
namespace {

bool waiting = false;

}  // namespace

bool BoxOrMenuOpen() { return QApplication::activeModalWidget() || QApplication::activePopupWidget(); }

void RunChosen(QObject* context, std::function<void()> action) {
  if (waiting) return;
  waiting = true;
  // Done when the call has run, or is dropped with its context.
  auto done = std::shared_ptr<void>(nullptr, [](void*) { waiting = false; });
  QMetaObject::invokeMethod(
      context,
      [done = std::move(done), action = std::move(action)]() mutable {
        // Cleared before the action, which may run an event loop of its own; from here on
        // BoxOrMenuOpen does the blocking.
        done.reset();
        if (!BoxOrMenuOpen()) action();
      },
      Qt::QueuedConnection);
}

QPoint OntoScreens(QPoint at, const QList<QRect>& screens) {
  QPoint best = at;
  double bestDistance = -1;
  for (const QRect& s : screens) {
    // An empty rectangle has its right edge left of its left one, or likewise in height, and clamp
    // needs ordered bounds.
    if (s.isEmpty()) continue;
    const QPoint p(std::clamp(at.x(), s.left(), s.right()), std::clamp(at.y(), s.top(), s.bottom()));
    const double dx = double(p.x()) - at.x(), dy = double(p.y()) - at.y();
    const double distance = dx * dx + dy * dy;
    // On a tie the earlier screen wins; with no usable screen the point comes back unchanged.
    if (bestDistance < 0 || distance < bestDistance) {
      best = p;
      bestDistance = distance;
    }
  }
  return best;
}

QPoint OntoScreens(QPoint at) {
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas << s->geometry();
  return OntoScreens(at, areas);
}

}  // namespace kel
