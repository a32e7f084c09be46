#include "rxclock.h"

#include <QBackingStore>
#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// The face's coordinates: 200 units across, the centre at the origin.
double FaceScale(const QSize& size) { return (std::min(size.width(), size.height()) - 4) / 200.0; }

QTransform ToFace(const QSize& size) {
  const double scale = FaceScale(size);
  return QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0).scale(scale, scale);
}

constexpr double SecondHandLength = 84;
const QColor SecondHandColour = Qt::red;
double SecondHandWidth(const QSize& size) { return std::max(3.0, 1.0 / FaceScale(size)); }  // at least a pixel

// An hour or minute hand.
void Hand(QPainter& p, double degrees, double length, double width, const QColor& colour) {
  p.save();
  p.rotate(degrees);
  p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, 8), QPointF(0, -length));
  p.restore();
}

// The second hand's colour over an opaque pixel, COVERAGE of 255 parts.
QRgb HandOver(QRgb pixel, int coverage) {
  const int rest = 255 - coverage;
  auto mix = [coverage, rest](int under, int hand) {
    const int x = hand * coverage + under * rest + 128;
    return (x + (x >> 8)) >> 8;  // x / 255, rounded
  };
  const QRgb hand = SecondHandColour.rgb();
  return qRgb(mix(qRed(pixel), qRed(hand)), mix(qGreen(pixel), qGreen(hand)), mix(qBlue(pixel), qBlue(hand)));
}

// The second hand, a line with round ends, in the face's device pixels: each
// pixel is covered as far as its centre lies within half a pixel of the
// line's edge, so that the hand is smoothed without a painter.
struct SecondHandLine {
  QPointF from, to;
  double radius;

  QRect Bounds() const {
    const double margin = radius + 1;
    return QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin).toAlignedRect();
  }
  // Of 255 parts.
  int Coverage(double x, double y) const {
    const QPointF along = to - from;
    const double t = std::clamp(QPointF::dotProduct(QPointF(x, y) - from, along) / QPointF::dotProduct(along, along), 0.0, 1.0);
    const QPointF off = QPointF(x, y) - (from + t * along);
    const double d = std::sqrt(QPointF::dotProduct(off, off));
    return static_cast<int>(std::lround(std::clamp(radius + 0.5 - d, 0.0, 1.0) * 255));
  }
};

SecondHandLine SecondHandAt(int second, const QSize& size, qreal ratio) {
  const QTransform device = QTransform().rotate(6.0 * second) * ToFace(size) * QTransform::fromScale(ratio, ratio);
  return {device.map(QPointF(0, 8)), device.map(QPointF(0, -SecondHandLength)),
          SecondHandWidth(size) * FaceScale(size) * ratio / 2};
}

bool WholeRatio(qreal ratio) { return ratio >= 1 && ratio == std::floor(ratio); }

}  // namespace

TRxClock::TRxClock(QWidget* parent)
    : QWidget(parent), now_([] { return QTime::currentTime(); }), time_(now_()) {
  setAccessibleName("Clock");
  // Every pixel is painted from the still picture: nothing beneath is painted
  // again at each tick.
  setAttribute(Qt::WA_OpaquePaintEvent);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    Tick(now_());
    StartOwnTimer();
  });
}

void TRxClock::SetTimeSource(std::function<QTime()> source) {
  now_ = std::move(source);
  time_ = now_();
  update();
}

void TRxClock::FollowTicks(QTimer& ticks) {
  timer_.stop();
  followed_ = &ticks;
}

bool TRxClock::IsTicking() const { return followed_ ? isVisible() && followed_->isActive() : timer_.isActive(); }

// Drawn at once, not at the next pass of the event loop (no posted event, no
// second wake-up). Within the minute only where the second hand was and goes
// is drawn, straight into the window's picture when nothing lies over the
// clock: the still face and the hand's picture at that second, put together
// pixel by pixel. A hidden clock is painted when it shows.
void TRxClock::Tick(QTime t) {
  time_ = t;
  if (!isVisible()) return;
  if (!Current(t.hour() * 60 + t.minute(), devicePixelRatioF()) || shownSecond_ < 0) {
    repaint();
  } else if (t.second() != shownSecond_) {
    const QRegion changed = QRegion(SecondHandRect(shownSecond_)) | SecondHandRect(t.second());
    if (DrawInWindow(changed)) {
      shownSecond_ = t.second();
    } else {
      repaint(changed);
    }
  }
}

void TRxClock::StartOwnTimer() {
  if (!followed_) timer_.start(MsToNextSecond(time_));
}

void TRxClock::showEvent(QShowEvent*) {
  time_ = now_();
  StartOwnTimer();
}

// The pictures go with the window: nothing of them is kept at rest.
void TRxClock::hideEvent(QHideEvent*) {
  timer_.stop();
  Forget();
}

void TRxClock::resizeEvent(QResizeEvent*) { Forget(); }

void TRxClock::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) Forget();
  QWidget::changeEvent(event);
}

void TRxClock::Forget() {
  still_ = QImage();
  stillMinute_ = -1;
  shownSecond_ = -1;
}

QRect TRxClock::SecondHandRect(int second) const {
  const SecondHandLine hand = SecondHandAt(second, size(), 1);
  const double margin = hand.radius + 2;  // the round ends and the smoothing
  return QRectF(hand.from, hand.to).normalized().adjusted(-margin, -margin, margin, margin).toAlignedRect() & rect();
}

bool TRxClock::Current(int minute, qreal ratio) const {
  return !still_.isNull() && minute == stillMinute_ && still_.devicePixelRatio() == ratio &&
         still_.deviceIndependentSize() == QSizeF(size());
}

// In the device pixels of the screen the clock is on.
void TRxClock::DrawStill(QTime t, qreal ratio) {
  still_ = QImage(size() * ratio, QImage::Format_RGB32);
  still_.setDevicePixelRatio(ratio);
  stillMinute_ = t.hour() * 60 + t.minute();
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
}

// PART of the face (in its device pixels) into OUT, whose pixel OUTAT is the
// face's top-left: the still face with the second hand over it.
void TRxClock::Compose(QImage& out, QPoint outAt, const QRect& part) {
  const qreal ratio = still_.devicePixelRatio();
  const SecondHandLine hand = SecondHandAt(time_.second(), size(), ratio);
  const QRect covered = part & hand.Bounds();
  for (int y = part.top(); y <= part.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y + outAt.y())) + outAt.x();
    std::memcpy(line + part.left(), reinterpret_cast<const QRgb*>(still_.constScanLine(y)) + part.left(),
                static_cast<std::size_t>(part.width()) * sizeof(QRgb));
    if (y < covered.top() || y > covered.bottom()) continue;
    for (int x = covered.left(); x <= covered.right(); ++x) {
      const int coverage = hand.Coverage(x + 0.5, y + 0.5);
      if (coverage != 0) line[x] = HandOver(line[x], coverage);
    }
  }
}

// REGION of the clock drawn into the window's picture and shown, when the
// clock's pixels lie whole in it and nothing lies over them. False when it
// has to be painted the usual way.
bool TRxClock::DrawInWindow(const QRegion& region) {
  const qreal ratio = still_.devicePixelRatio();
  QWidget* top = window();
  QWindow* handle = top->windowHandle();
  QBackingStore* store = top->backingStore();
  if (!WholeRatio(ratio) || !handle || !store || !handle->isExposed() || !(region - visibleRegion()).isEmpty()) {
    return false;
  }
  const QPoint at = mapTo(top, QPoint(0, 0));
  const QRegion inWindow = region.translated(at);
  store->beginPaint(inWindow);
  QPaintDevice* device = store->paintDevice();
  auto* picture = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
  const bool drawn = picture && picture->devicePixelRatio() == ratio &&
                     (picture->format() == QImage::Format_RGB32 || picture->format() == QImage::Format_ARGB32_Premultiplied) &&
                     picture->rect().contains(QRect(at * ratio, still_.size()));
  if (drawn) {
    const int r = static_cast<int>(ratio);
    for (const QRect& part : region) Compose(*picture, at * r, QRect(part.topLeft() * r, part.size() * r) & still_.rect());
  }
  store->endPaint();
  if (drawn) store->flush(inWindow, handle);
  return drawn;
}

void TRxClock::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  if (!Current(time_.hour() * 60 + time_.minute(), ratio)) DrawStill(time_, ratio);
  QImage face(still_.size(), QImage::Format_RGB32);
  Compose(face, QPoint(0, 0), face.rect());
  face.setDevicePixelRatio(ratio);
  QPainter(this).drawImage(0, 0, face);
  shownSecond_ = time_.second();
}

}  // namespace kel
