/*
 * Centres a window by its outer frame, leaving its size unchanged.
 */
#include "windowsystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kel {

void CentreFrameOnScreen(QWidget* window, QMargins frame) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize outer = window->size().grownBy(frame);
  const QPoint frameTopLeft(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
  // setGeometry excludes the frame: on a 1000-wide screen, 400 plus margins of 10 puts the frame
  // at 290, the contents at 300.
  window->setGeometry(QRect(frameTopLeft + QPoint(frame.left(), frame.top()), window->size()));
}

}  // namespace kel
