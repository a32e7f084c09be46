/*
 * Reads the clock and the locale's day names and time separator through Qt into the program's own
 * types, and turns a TDateTime back into a time of day.
 */
#include "systemtime.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace kel {

TDateTime LocalNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

ZoneLocale SystemZoneLocale() {
  const QLocale locale;
  ZoneLocale z;
  for (int day = 0; day < 7; ++day) {
    // Qt counts Monday as 1 and Sunday as 7.
    z.ShortDayNames[static_cast<std::size_t>(day)] = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat).toStdString();
  }
  // The separator is whatever follows the hour in the locale's short time format.
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  z.TimeSeparator = ":";
  const auto h = format.indexOf(QRegularExpression("[hH]+"));
  if (h >= 0) {
    qsizetype i = h;
    while (i < format.size() && (format[i] == 'h' || format[i] == 'H')) ++i;
    // "HH:mm" gives ":" and "h.mm" gives "."; when a letter follows the hour directly, ":" stays.
    qsizetype j = i;
    while (j < format.size() && !format[j].isLetter()) ++j;
    if (j > i) z.TimeSeparator = format.mid(i, j - i).toStdString();
  }
  return z;
}

QTime TimeOfDay(TDateTime t) {
  // The fraction is the part of the day: 0.75 gives 64,800,000 ms, 18:00. Just before midnight
  // rounding can reach 86,400,000, which the remainder wraps to 0:00.
  const double ms = std::round((t - std::floor(t)) * 86'400'000.0);
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms) % 86'400'000);
}

}  // namespace kel
