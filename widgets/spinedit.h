#pragma once

#include <QSpinBox>

namespace kel {

// An integer box within its range. Without typing only the arrows change it;
// with typing, the value is brought into range when the box loses the focus,
// and a text that is not a number reads as the lower bound. A value between
// two multiples of the step (set, not stepped to) is kept until an arrow moves
// it, to the next multiple in that direction.
class TSpinEdit : public QSpinBox {
  Q_OBJECT
  Q_PROPERTY(bool typingAllowed READ typingAllowed WRITE setTypingAllowed)

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  bool typingAllowed() const { return typing_; }
  void setTypingAllowed(bool allowed);

  int Value() const;
  void SetValue(int value) { setValue(value); }
  void stepBy(int steps) override;

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool typing_ = true;
};

}  // namespace kel

using kel::TSpinEdit;
