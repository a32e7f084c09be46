#pragma once

#include <QImage>
#include <QPointer>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kel {

// Milliseconds from T to the start of its next second: a timer started with
// it ticks as the second changes.
inline int MsToNextSecond(QTime t) { return 1000 - t.msec(); }

// An analog clock face of local time with hour, minute and second hands. It
// ticks only while it is visible, as each second of its time source begins:
// by a timer of its own, or by its owner's timer when it follows one (then
// one wake-up and one reading of the time a second serve both).
class TRxClock : public QWidget {
 public:
  explicit TRxClock(QWidget* parent = nullptr);

  void SetTimeSource(std::function<QTime()> source);
  // The clock moves on the ticks of TICKS, which the owner keeps to the
  // seconds, instead of its own timer: at each, the owner calls Tick with the
  // time it read for it.
  void FollowTicks(QTimer& ticks);
  bool IsTicking() const;
  // Shows T, drawing at once what it changes.
  void Tick(QTime t);
  // The time now, from the time source (what a screen reader is told).
  QTime CurrentTime() const { return now_(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void StartOwnTimer();
  bool Current(int minute, qreal ratio) const;
  void DrawStill(QTime t, qreal ratio);
  QRect SecondHandRect(int second) const;
  void Compose(QImage& out, QPoint outAt, const QRect& part);
  bool DrawInWindow(const QRegion& region);
  void Forget();

  std::function<QTime()> now_;
  QTimer timer_;
  QPointer<QTimer> followed_;
  QTime time_;  // what the face shows
  // What moves at most once a minute, in device pixels: border, background,
  // hour marks, hour and minute hands, drawn when the minute changes.
  QImage still_;
  int stillMinute_ = -1;
  int shownSecond_ = -1;  // where the second hand was last drawn
};

}  // namespace kel

using kel::TRxClock;
