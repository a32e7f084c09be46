#pragma once

#include <QToolButton>

namespace kel {

// A flat button that takes no focus, with its caption above its picture; the
// picture has a separate disabled variant.
class TSpeedButton : public QToolButton {
 public:
  explicit TSpeedButton(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace kel

using kel::TSpeedButton;
