#pragma once

#include <QTime>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kel {

// An analog clock face of local time with hour, minute and second hands. It
// ticks only while it is visible.
class TRxClock : public QWidget {
 public:
  explicit TRxClock(QWidget* parent = nullptr);

  void SetTimeSource(std::function<QTime()> source);
  bool IsTicking() const { return timer_.isActive(); }
  QTime CurrentTime() const { return now_(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::function<QTime()> now_;
  QTimer timer_;
};

}  // namespace kel

using kel::TRxClock;
