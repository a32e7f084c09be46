#pragma once
// What a row tells beyond its city's time, for planning a call: how far the
// city is from here, whether its date is tomorrow or yesterday here, and
// whether it is within working hours; and the muted colour of a time
// outside them, kept readable.

#include <string>

#include "zonetime.h"

namespace kel {

inline constexpr int WorkStartHour = 8;  // working hours: 08:00 up to 18:00
inline constexpr int WorkEndHour = 18;

struct Planning {
  int MinutesFromHere = 0;  // the city's clock less the local one
  int DaysFromHere = 0;     // its date less the local date: 1 tomorrow, -1 yesterday
  bool OutsideWorkingHours = false;
};

// For a city's time CITY at the instant UTC, with the local clock
// LOCALOFFSET hours ahead of UTC.
Planning PlanningOf(TDateTime city, TDateTime utc, float localOffset);

// "+9 h", "-5 h 30", "+0 h 45", "same time".
std::string HoursFromHereText(int minutes);
// As spoken: "9 hours ahead", "5 hours 30 minutes behind", "same time".
std::string HoursFromHereSpoken(int minutes);
// "tomorrow", "yesterday", or nothing.
std::string DayFromHereText(int days);
// A row's planning in words: "+9 h, tomorrow, outside working hours".
std::string PlanningText(const Planning& p);
std::string PlanningSpoken(const Planning& p);

// A city's line in the icon's tip: "Sydney  Tue 10:00  +1 h".
std::string TipLine(const std::string& name, const std::string& day, const std::string& time, const Planning& p);

struct Rgb {
  int R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};
// The contrast of two colours as the accessibility guidelines count it, 1 to 21.
double ContrastRatio(Rgb a, Rgb b);
inline constexpr double ReadableContrast = 4.5;
// TEXT taken as far towards BACKGROUND as keeps it readable on it (at most
// halfway); TEXT itself where even that is not readable.
Rgb MutedColour(Rgb text, Rgb background);

}  // namespace kel
