/*
 * Rewrites the text in place instead of rejecting it, and signals only when the record of dropped
 * characters may need showing anew.
 */
#include "storablename.h"

#include "codepage.h"

namespace kel {

QValidator::State StorableNameValidator::validate(QString& input, int& pos) const {
  QString kept, dropped;
  int keptBeforeCursor = 0;
  bool dropping = false;
  for (qsizetype i = 0; i < input.size();) {
    // A valid pair is judged as one character; half a pair on its own is dropped.
    const bool pair = input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate();
    const qsizetype len = pair ? 2 : 1;
    const char32_t cp = pair ? QChar::surrogateToUcs4(input[i], input[i + 1]) : input[i].unicode();
    const bool holds = !QChar::isSurrogate(cp) && Cp1252Holds(cp);
    if (holds) {
      kept += input.mid(i, len);
      // Only kept units before the cursor count: if the second of three is dropped, position 3
      // becomes 2.
      if (i < pos) keptBeforeCursor += static_cast<int>(len);
    } else {
      if (!dropping && !dropped.isEmpty()) dropped += u' ';
      dropped += input.mid(i, len);
    }
    dropping = !holds;
    i += len;
  }
  input = kept;
  pos = keptBeforeCursor;

  // Compared before kept_ is overwritten; a second pass over filtered text finds no change, so
  // dropped_ survives it.
  const bool changed = kept != kept_;
  kept_ = kept;
  if (!dropped.isEmpty()) {
    dropped_ += dropped;  // one character at a time, as an input method may send them
    emit DroppedChanged();
  } else if (changed && !dropped_.isEmpty()) {
    dropped_.clear();
    emit DroppedChanged();
  }
  return Acceptable;
}

void StorableNameValidator::Forget() {
  if (dropped_.isEmpty()) return;
  dropped_.clear();
  emit DroppedChanged();
}

}  // namespace kel
