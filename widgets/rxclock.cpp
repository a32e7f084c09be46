#include "rxclock.h"

#include <QPainter>
#include <QPainterPath>

namespace kel {

TRxClock::TRxClock(QWidget* parent) : QWidget(parent), now_([] { return QTime::currentTime(); }) {
  setAccessibleName("Clock");
  timer_.setInterval(1000);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { update(); });
}

void TRxClock::SetTimeSource(std::function<QTime()> source) {
  now_ = std::move(source);
  update();
}

void TRxClock::showEvent(QShowEvent*) { timer_.start(); }
void TRxClock::hideEvent(QHideEvent*) { timer_.stop(); }

void TRxClock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The single border on the outermost pixels, whole: a pen on the widget's
  // edges would cover half of them and half of the pixels outside.
  p.fillRect(rect(), palette().color(QPalette::Dark));
  p.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Window));
  p.setRenderHint(QPainter::Antialiasing);

  const double side = std::min(width(), height()) - 4;
  const double scale = side / 200.0;
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(scale, scale);

  p.setPen(QPen(palette().color(QPalette::WindowText), 6));
  for (int i = 0; i < 12; ++i) {
    p.drawLine(0, -92, 0, i % 3 == 0 ? -76 : -84);
    p.rotate(30);
  }

  const QTime t = now_();
  auto hand = [&p](double degrees, double length, double width, const QColor& colour) {
    p.save();
    p.rotate(degrees);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 8), QPointF(0, -length));
    p.restore();
  };
  const QColor ink = palette().color(QPalette::WindowText);
  hand(30.0 * ((t.hour() % 12) + t.minute() / 60.0), 50, 10, ink);
  hand(6.0 * (t.minute() + t.second() / 60.0), 76, 7, ink);
  hand(6.0 * t.second(), 84, std::max(3.0, 1.0 / scale), Qt::red);  // at least a pixel wide
}

}  // namespace kel
