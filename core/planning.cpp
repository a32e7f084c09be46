/*
 * Turns a city's time and the local clock into the numbers, words and colour for a row. PlanningOf
 * compares the two clocks once and fills a Planning; the text functions only format that result,
 * joining the parts with commas and leaving out empty ones. The colour functions stand apart from
 * it: MutedColour mixes candidates and tests them with ContrastRatio.
 */
#include "planning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kel {
namespace {

std::int64_t DayOf(TDateTime t) {
  const DateParts p = DecodeDateTime(t);
  return DaysFromCivil(p.Year, p.Month, p.Day);
}

double Luminance(Rgb c) {
  auto channel = [](int v) {
    const double s = std::clamp(v, 0, 255) / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.R) + 0.7152 * channel(c.G) + 0.0722 * channel(c.B);
}

std::string Join(std::string a, const std::string& b) {
  if (b.empty()) return a;
  return a.empty() ? b : a + ", " + b;
}

}  // namespace

Planning PlanningOf(TDateTime city, TDateTime utc, float localOffset) {
  const TDateTime local = static_cast<double>(utc + static_cast<long double>(localOffset) / 24.0L);
  Planning p;
  p.MinutesFromHere = static_cast<int>(MinuteNumber(city) - MinuteNumber(local));
  // Clocks more than 24 hours apart can be two dates apart: Monday 23:30 here may be Wednesday
  // 00:30 there, and the difference of 2 becomes 1.
  p.DaysFromHere = static_cast<int>(std::clamp<std::int64_t>(DayOf(city) - DayOf(local), -1, 1));
  const int hour = DecodeDateTime(city).Hour;
  p.OutsideWorkingHours = hour < WorkStartHour || hour >= WorkEndHour;
  return p;
}

std::string HoursFromHereText(int minutes) {
  if (minutes == 0) return "same time";
  const int m = std::abs(minutes);
  // The sign is written apart from the hours, since for -45 the hour part is 0 and would lose it:
  // the result is "-0 h 45".
  std::string text = (minutes < 0 ? "-" : "+") + std::to_string(m / 60) + " h";
  if (m % 60 != 0) text += " " + std::to_string(m % 60);
  return text;
}

std::string HoursFromHereSpoken(int minutes) {
  if (minutes == 0) return "same time";
  const int m = std::abs(minutes);
  std::string text;
  if (m / 60 != 0) text = std::to_string(m / 60) + (m / 60 == 1 ? " hour" : " hours");
  if (m % 60 != 0) text += (text.empty() ? "" : " ") + std::to_string(m % 60) + (m % 60 == 1 ? " minute" : " minutes");
  return text + (minutes < 0 ? " behind" : " ahead");
}

std::string DayFromHereText(int days) { return days > 0 ? "tomorrow" : days < 0 ? "yesterday" : ""; }

std::string PlanningText(const Planning& p) {
  return Join(Join(HoursFromHereText(p.MinutesFromHere), DayFromHereText(p.DaysFromHere)),
              p.OutsideWorkingHours ? "outside working hours" : "");
}

std::string PlanningSpoken(const Planning& p) {
  return Join(Join(HoursFromHereSpoken(p.MinutesFromHere), DayFromHereText(p.DaysFromHere)),
              p.OutsideWorkingHours ? "outside working hours" : "");
}

std::string TipLine(const std::string& name, const std::string& day, const std::string& time, const Planning& p) {
  return name + "  " + day + " " + time + "  " + PlanningText(p);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  // The 0.05 keeps the divisor above zero; black on white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb MutedColour(Rgb text, Rgb background) {
  // The most muted mix is tried first. Black on white starts at grey 128, about 3.95 to 1, which
  // fails; the next step, grey 115, reaches about 4.7 and is returned.
  for (int step = 10; step > 0; --step) {
    const double t = step / 20.0;  // from halfway towards the background back to the text
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const Rgb muted{mix(text.R, background.R), mix(text.G, background.G), mix(text.B, background.B)};
    if (ContrastRatio(muted, background) >= ReadableContrast) return muted;
  }
  return text;
}

}  // namespace kel
