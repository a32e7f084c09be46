/*
 * Turns Qt's clock and locale into a Moment, day names with a time separator, and a clock time
 * taken from a date-time's fraction. The separator comes from scanning the locale's short time
 * format.
 */
#include "systemtime.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace kel {

Moment LocalNow() {
  const qint64 utc = QDateTime::currentMSecsSinceEpoch();
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime);
  const QDate d = now.date();
  const QTime t = now.time();
  return {EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()), utc};
}

QString TimeSeparatorOf(const QString& format) {
  // The format's fields, with quoted text taken as the literal it stands for.
  QString between;
  bool afterHour = false, quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == '\'') {
      if (i + 1 < format.size() && format[i + 1] == '\'') {  // '' is a quote mark
        if (afterHour) between += c;
        ++i;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    if (!quoted && (c == 'h' || c == 'H')) {
      afterHour = true;
      // Each further h starts over, so HH.mm leaves just the dot.
      between.clear();
    } else if (!quoted && c == 'm' && afterHour) {
      // H 'h' mm leaves three characters, a space, h and a space, so the colon is returned
      // instead.
      return between.size() == 1 ? between : QStringLiteral(":");
    } else if (afterHour) {
      between += c;
    }
  }
  return QStringLiteral(":");
}

ZoneLocale ZoneLocaleOf(const QLocale& locale) {
  ZoneLocale z;
  for (int day = 0; day < 7; ++day) {
    // Qt counts Monday as 1 and Sunday as 7.
    z.ShortDayNames[static_cast<std::size_t>(day)] = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat).toStdString();
  }
  z.TimeSeparator = TimeSeparatorOf(locale.timeFormat(QLocale::ShortFormat)).toStdString();
  return z;
}

ZoneLocale SystemZoneLocale() { return ZoneLocaleOf(QLocale()); }

QTime TimeOfDay(TDateTime t) {
  const double ms = std::round((t - std::floor(t)) * 86'400'000.0);
  // In the last half millisecond before midnight the rounding gives 86'400'000, one past the valid
  // range; the remainder makes it 0, shown as 00:00.
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms) % 86'400'000);
}

}  // namespace kel
