#pragma once

#include <QSpinBox>

namespace kel {

// An integer box within its range. Without typing only the arrows change it;
// with typing, the value is brought into range when the box loses the focus,
// and a text that is not a number reads as the lower bound.
class TSpinEdit : public QSpinBox {
  Q_OBJECT
  Q_PROPERTY(bool typingAllowed READ typingAllowed WRITE setTypingAllowed)

 public:
  explicit TSpinEdit(QWidget* parent = nullptr);

  bool typingAllowed() const { return typing_; }
  void setTypingAllowed(bool allowed);

  int Value() const;
  void SetValue(int value) { setValue(value); }

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool typing_ = true;
};

}  // namespace kel

using kel::TSpinEdit;
