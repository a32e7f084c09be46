#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

#include "zones.h"
#include "zonetime.h"

namespace kel {

// The machine's clock, read once: the instant and its local wall-clock date
// and time, to the millisecond.
Moment LocalNow();

// Abbreviated day names and time separator of the user's locale.
ZoneLocale SystemZoneLocale();
ZoneLocale ZoneLocaleOf(const QLocale& locale);

// The one character between the hour and the minute fields of a Qt time
// format, quotes removed; ":" when there is no single character there.
QString TimeSeparatorOf(const QString& format);

// The time of day of a date-time value, for the clock face.
QTime TimeOfDay(TDateTime t);

}  // namespace kel
