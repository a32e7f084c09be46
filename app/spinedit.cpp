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

int TSpinEdit::Value() const {
  bool ok = false;
  const int v = cleanText().toInt(&ok);
  return ok ? std::clamp(v, minimum(), maximum()) : minimum();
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
