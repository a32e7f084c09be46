#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cityentry.h"

namespace kel {

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;
inline constexpr std::int64_t UnixEpochDay = 25569;  // 1970-01-01

inline constexpr const char* Format24 = "hh:nn";
inline constexpr const char* Format12 = "h:nn am/pm";

struct DateParts {
  std::int64_t Year;
  int Month;    // 1..12
  int Day;      // 1..31
  int Weekday;  // 0 Sunday .. 6 Saturday
  int Hour;     // 0..23
  int Minute;   // 0..59
};

// Serial day <-> civil date, proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
TDateTime EncodeDateTime(std::int64_t year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int millisecond = 0);

// Rounds to the nearest millisecond, then drops the seconds: 0.37499999999
// decodes as 09:00.
DateParts DecodeDateTime(TDateTime t);

// The minute T falls in, counted from the serial's start, with the rounding
// of DecodeDateTime: two times with one number decode to the same date, hour
// and minute.
std::int64_t MinuteNumber(TDateTime t);

// What the user's locale contributes to the strings.
struct ZoneLocale {
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::string TimeSeparator;
};
ZoneLocale EnglishLocale();

// Formats with the tokens the program uses: ddd, hh, h, nn, n, am/pm (which makes
// the hour twelve-hour), ':' for the locale's time separator; anything else is
// copied.
std::string FormatDateTime(std::string_view format, TDateTime t, const ZoneLocale& locale);

// Whether the slot's daylight-saving rule applies at t (in the slot's standard
// time). Auto compares month * 100 + day; the start day is inside the period and
// the end day outside, for periods that wrap over the new year too.
bool IsDstInEffect(const TCityEntry& slot, TDateTime t);

// The local zone's offset from UTC in hours at local time now, DST included.
float ComputeLocalOffset(const TCityEntry& local, TDateTime now);

struct CityTime {
  int Slot = 0;
  TDateTime Time = 0;
  bool Dst = false;
  std::string Day, TimeText, Mark;
};

struct RefreshResult {
  float LocalOffset = 0;
  TDateTime Utc = 0;
  int RowCount = 0;
  std::array<CityTime, SlotCount - 1> Rows;  // the named listed slots, in order
};

// Highest listed slot for a table of cityCount loaded records.
int LastListedSlot(int cityCount);

// One refresh: LocalOffset and UTC from slot 0 at now, then every listed, named
// slot (1 .. cityCount - 1, never beyond 32) with its time, mark and strings.
void ComputeRefresh(const TCityTable& table, int cityCount, TDateTime now,
                    std::string_view timeFormat, const ZoneLocale& locale, RefreshResult& out);

}  // namespace kel
