#pragma once

#include <QString>
#include <QValidator>

namespace kel {

// The name box's validator: it takes only characters the table can store,
// typed or pasted, so the user sees at once what will be saved, and it keeps
// what it dropped so that the editor can say so. Dropped() holds what the
// latest changes of the text dropped, in order (in one change, each run of
// dropped characters apart from the next by a space); a change that keeps
// every character empties it, and so does Forget().
class StorableNameValidator final : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;

  const QString& Dropped() const { return dropped_; }
  void Forget();
  // The name TEXT was emptied by dropping: nothing but spaces is left and
  // what was dropped is still being told.
  bool Emptied(const QString& text) const { return !dropped_.isEmpty() && text.trimmed().isEmpty(); }

 signals:
  void DroppedChanged() const;

 private:
  mutable QString dropped_;
  // The text as the last validation left it: validating it again (Qt does,
  // after each change and on leaving the box) is no change of the text.
  mutable QString kept_;
};

}  // namespace kel
