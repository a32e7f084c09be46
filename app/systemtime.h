#pragma once

#include <QTime>

#include "zonetime.h"

namespace kel {

// The machine's local wall-clock date and time, to the millisecond.
TDateTime LocalNow();

// Abbreviated day names and time separator of the user's locale.
ZoneLocale SystemZoneLocale();

// The time of day of a date-time value, for the clock face.
QTime TimeOfDay(TDateTime t);

}  // namespace kel
