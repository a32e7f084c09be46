#include "rxclock.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace kel {

namespace {

// The face's coordinates: 200 units across, the centre at the origin.
double FaceScale(const QSize& size) { return (std::min(size.width(), size.height()) - 4) / 200.0; }

QTransform ToFace(const QSize& size) {
  const double scale = FaceScale(size);
  return QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0).scale(scale, scale);
}

constexpr double SecondHandLength = 84;
double SecondHandWidth(const QSize& size) { return std::max(3.0, 1.0 / FaceScale(size)); }  // at least a pixel

void Hand(QPainter& p, double degrees, double length, double width, const QColor& colour) {
  p.save();
  p.rotate(degrees);
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, 8), QPointF(0, -length));
  p.restore();
}

}  // namespace

TRxClock::TRxClock(QWidget* parent) : QWidget(parent), now_([] { return QTime::currentTime(); }) {
  setAccessibleName("Clock");
  // Every pixel is painted from the still picture: nothing beneath is painted
  // again at each tick.
  setAttribute(Qt::WA_OpaquePaintEvent);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    Tick();
    StartOwnTimer();
  });
}

void TRxClock::SetTimeSource(std::function<QTime()> source) {
  now_ = std::move(source);
  update();
}

void TRxClock::FollowTicks(QTimer& ticks) {
  timer_.stop();
  followed_ = &ticks;
  QObject::connect(&ticks, &QTimer::timeout, this, [this] {
    if (isVisible()) Tick();
  });
}

bool TRxClock::IsTicking() const { return followed_ ? isVisible() && followed_->isActive() : timer_.isActive(); }

// Painted at once, not at the next pass of the event loop (no posted event,
// no second wake-up), and within the minute only where the second hand was
// and goes.
void TRxClock::Tick() {
  const QTime t = now_();
  if (t.hour() * 60 + t.minute() != stillMinute_ || shownSecond_ < 0) {
    repaint();
  } else if (t.second() != shownSecond_) {
    repaint(SecondHandRect(shownSecond_) | SecondHandRect(t.second()));
  }
}

void TRxClock::StartOwnTimer() {
  if (!followed_) timer_.start(MsToNextSecond(now_()));
}

void TRxClock::showEvent(QShowEvent*) { StartOwnTimer(); }
void TRxClock::hideEvent(QHideEvent*) { timer_.stop(); }
void TRxClock::resizeEvent(QResizeEvent*) { stillMinute_ = -1; }

void TRxClock::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) stillMinute_ = -1;
  QWidget::changeEvent(event);
}

QRect TRxClock::SecondHandRect(int second) const {
  const QTransform face = QTransform(ToFace(size())).rotate(6.0 * second);
  const QLineF hand = face.map(QLineF(0, 8, 0, -SecondHandLength));
  const QRectF line = QRectF(hand.p1(), hand.p2()).normalized();
  const double margin = SecondHandWidth(size()) * FaceScale(size()) / 2 + 2;  // the round caps and the smoothing
  return line.adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

// In the device pixels of the screen the clock is on.
const QPixmap& TRxClock::Still(QTime t) {
  const qreal ratio = devicePixelRatioF();
  const int minute = t.hour() * 60 + t.minute();
  if (!still_.isNull() && minute == stillMinute_ && still_.devicePixelRatio() == ratio && still_.deviceIndependentSize() == size()) {
    return still_;
  }
  still_ = QPixmap(size() * ratio);
  still_.setDevicePixelRatio(ratio);
  stillMinute_ = minute;
  QPainter p(&still_);
  // The single border on the outermost pixels, whole: a pen on the widget's
  // edges would cover half of them and half of the pixels outside.
  p.fillRect(rect(), palette().color(QPalette::Dark));
  p.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Window));
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(ToFace(size()));
  p.setPen(QPen(palette().color(QPalette::WindowText), 6));
  for (int i = 0; i < 12; ++i) {
    p.drawLine(0, -92, 0, i % 3 == 0 ? -76 : -84);
    p.rotate(30);
  }
  // The minute hand steps once a minute: at this size its creep over a
  // minute is under two pixels at the tip.
  const QColor ink = palette().color(QPalette::WindowText);
  Hand(p, 30.0 * ((t.hour() % 12) + t.minute() / 60.0), 50, 10, ink);
  Hand(p, 6.0 * t.minute(), 76, 7, ink);
  return still_;
}

void TRxClock::paintEvent(QPaintEvent*) {
  const QTime t = now_();
  QPainter p(this);
  p.drawPixmap(0, 0, Still(t));
  p.setRenderHint(QPainter::Antialiasing);
  p.setTransform(ToFace(size()));
  Hand(p, 6.0 * t.second(), SecondHandLength, SecondHandWidth(size()), Qt::red);
  shownSecond_ = t.second();
}

}  // namespace kel
