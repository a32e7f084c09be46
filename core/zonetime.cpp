/*
 * Converts between calendar dates and a day count whose fraction is the time of day, and builds
 * time text and the table's daylight-saving test on that. Decoding first rounds to whole
 * milliseconds, then splits off the day with a floored division, so times before day zero work
 * too. FormatDateTime and IsDstInEffect both read their date through DecodeDateTime. No state is
 * kept between calls.
 */
#include "zonetime.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kel {
namespace {

constexpr std::int64_t MsPerDay = 86'400'000;
// Far beyond any real date; keeps the integer arithmetic defined for wild offsets.
constexpr double MaxAbsMs = 1e17;

static_assert(UnixEpochDay == 25569);

// Rounds down where C++ division rounds toward zero: -1 ms over a day's length gives day -1, not
// day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  // Counts from 1 March of year 0, so the leap day ends its year; 146097 is the days in 400 years.
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const auto doe = static_cast<unsigned>(z - era * 146097);                // [0, 146096]
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);             // [0, 365]
  const unsigned mp = (5 * doy + 2) / 153;                                  // [0, 11]
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);                       // [1, 31]
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                          // [1, 12]
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as months 10 and 11 of the year before. 1970-01-01 becomes year
  // 1969, era 4, yoe 369, doy 306, doe 135080; 584388 + 135080 - 719468 leaves 0, plus
  // UnixEpochDay.
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const auto yoe = static_cast<unsigned>(y - era * 400);                             // [0, 399]
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 +  //
                       static_cast<unsigned>(d) - 1;                                 // [0, 365]
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;                        // [0, 146096]
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468 + UnixEpochDay;
}

TDateTime EncodeDateTime(std::int64_t year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
  const long double ms = ((hour * 60.0L + minute) * 60.0L + second) * 1000.0L + millisecond;
  return static_cast<double>(static_cast<long double>(DaysFromCivil(year, month, day)) +
                             ms / MsPerDay);
}

namespace {
// Rounding keeps a fraction a hair under a full minute from decoding as the minute before. The
// clamp must precede the cast, which is undefined for values out of range.
std::int64_t RoundedMs(TDateTime t) {
  double ms = std::round(t * static_cast<double>(MsPerDay));
  if (!std::isfinite(ms)) ms = 0;
  return static_cast<std::int64_t>(std::clamp(ms, -MaxAbsMs, MaxAbsMs));
}
}  // namespace

std::int64_t MinuteNumber(TDateTime t) { return FloorDiv(RoundedMs(t), 60'000); }

DateParts DecodeDateTime(TDateTime t) {
  const std::int64_t total = RoundedMs(t);
  const std::int64_t day = FloorDiv(total, MsPerDay);
  const std::int64_t msOfDay = total - day * MsPerDay;

  DateParts p{};
  CivilFromDays(day - UnixEpochDay, p.Year, p.Month, p.Day);
  // 1899-12-30 was a Saturday.
  p.Weekday = static_cast<int>((day % 7 + 7 + 6) % 7);
  p.Hour = static_cast<int>(msOfDay / 3'600'000);
  p.Minute = static_cast<int>(msOfDay / 60'000 % 60);
  return p;
}

ZoneLocale EnglishLocale() {
  return {{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}, ":"};
}

std::string FormatDateTime(std::string_view format, TDateTime t, const ZoneLocale& locale) {
  const DateParts p = DecodeDateTime(t);
  auto startsWith = [&](std::size_t i, std::string_view token) {
    if (format.size() - i < token.size()) return false;
    for (std::size_t k = 0; k < token.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(format[i + k])) != token[k]) return false;
    }
    return true;
  };
  bool twelve = false;
  // The whole format is scanned first, because an am/pm at its end changes the hours written
  // before it.
  for (std::size_t i = 0; i < format.size(); ++i) twelve = twelve || startsWith(i, "am/pm");

  auto twoDigits = [](std::string& out, int v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
  };
  int hour = p.Hour;
  if (twelve) hour = hour % 12 == 0 ? 12 : hour % 12;

  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    // Longer tokens are tested before their prefixes; with "h" first, "hh" would print the hour
    // twice.
    if (startsWith(i, "ddd")) {
      out += locale.ShortDayNames[static_cast<std::size_t>(p.Weekday)];
      i += 3;
    } else if (startsWith(i, "am/pm")) {
      // The case of the format's letters is kept: "am/pm" gives am, "AM/PM" AM.
      const bool pm = p.Hour >= 12;
      out += format[i + (pm ? 3 : 0)];
      out += format[i + (pm ? 4 : 1)];
      i += 5;
    } else if (startsWith(i, "hh") || startsWith(i, "nn")) {
      twoDigits(out, startsWith(i, "hh") ? hour : p.Minute);
      i += 2;
    } else if (startsWith(i, "h") || startsWith(i, "n")) {
      out += std::to_string(startsWith(i, "h") ? hour : p.Minute);
      i += 1;
    } else if (format[i] == ':') {
      out += locale.TimeSeparator;
      i += 1;
    } else {
      out += format[i++];
    }
  }
  return out;
}

bool IsDstInEffect(const TCityEntry& slot, TDateTime t) {
  if (slot.DstMode == 1) return true;
  if (slot.DstMode != 2) return false;
  const DateParts p = DecodeDateTime(t);
  // Month and day become one ordered number, 5 April being 405. The start day is included and the
  // end day is not. A start after the end runs over the new year: from 1005 to 405, both 1231 and
  // 101 are inside. Equal dates give no daylight saving.
  const std::int64_t f = p.Month * 100 + p.Day;
  const std::int64_t s = std::int64_t{slot.DstStartMonth} * 100 + slot.DstStartDay;
  const std::int64_t e = std::int64_t{slot.DstEndMonth} * 100 + slot.DstEndDay;
  if (s < e) return s <= f && f < e;
  if (s > e) return f >= s || f < e;
  return false;
}

float ComputeLocalOffset(const TCityEntry& local, TDateTime now) {
  // Minutes carry their own sign: -3 hours and -30 minutes make -3.5.
  return static_cast<float>(local.OffsetHours + local.OffsetMinutes / 60.0L +
                            (IsDstInEffect(local, now) ? 1 : 0));
}

// The count includes slot 0, so 5 cities end at slot 4; a count of 0 gives -1, and a loop from 1
// does nothing.
int LastListedSlot(int cityCount) { return std::min(cityCount - 1, SlotCount - 1); }

}  // namespace kel
