#include "spinedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace kel {

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setKeyboardTracking(false);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

void TSpinEdit::setTypingAllowed(bool allowed) {
  typing_ = allowed;
  lineEdit()->setReadOnly(!allowed);
}

int TSpinEdit::Value() const { return std::clamp(valueFromText(cleanText()), minimum(), maximum()); }

int TSpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  const int v = text.toInt(&ok);
  return ok ? v : minimum();
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  // QSpinBox would fall back to its last value for a typed number out of
  // range; bring the typed number itself into range instead.
  if (typing_) setValue(Value());
  QSpinBox::focusOutEvent(event);
}

void TSpinEdit::stepBy(int steps) {
  const int step = singleStep();
  const int value = Value();
  const int past = step > 1 ? ((value % step) + step) % step : 0;  // above the multiple below
  if (past == 0 || steps == 0) {
    QSpinBox::stepBy(steps);
    return;
  }
  const int below = value - past;
  setValue(steps > 0 ? below + step * steps : below + step * (steps + 1));
}

// Any run of digits with an optional sign may be typed; the range is applied
// when the box loses the focus.
QValidator::State TSpinEdit::validate(QString& input, int&) const {
  static const QRegularExpression number(QStringLiteral("^[+-]?\\d{0,9}$"));
  if (!number.match(input).hasMatch()) return QValidator::Invalid;
  bool ok = false;
  const int v = input.toInt(&ok);
  return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

}  // namespace kel
