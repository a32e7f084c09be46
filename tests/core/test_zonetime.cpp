/*
 * Checks the date arithmetic and the world-clock refresh built on it. The first tests pin the day
 * serial, its decoding and its text forms, then the rule that says whether daylight saving time is
 * in effect on a date. The Refresh tests run all of it together through ComputeRefresh: slot 0 of
 * the table is the local zone, the time passed in is local time, and the named slots after it come
 * back as rows of day, time and mark. The times are fixed values, so no result depends on the
 * computer's clock.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "zonetime.h"

namespace kel {
namespace {

TEST(DateTime, EpochsArePinned) {
  // A date is a count of days from 30 December 1899, with the time of day as the fraction, so noon
  // adds 0.5.
  EXPECT_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
  EXPECT_EQ(EncodeDateTime(2000, 1, 1, 12), 36526.5);
}

// Walks every day from 1600 to 2400: the serial count, the civil date and the
// weekday must all advance by one.
TEST(DateTime, EveryDayRoundTripsOverCenturies) {
  const std::int64_t first = DaysFromCivil(1600, 1, 1);
  const std::int64_t last = DaysFromCivil(2400, 12, 31);
  DateParts prev = DecodeDateTime(static_cast<double>(first));
  ASSERT_EQ(prev.Year, 1600);
  ASSERT_EQ(prev.Weekday, 6);  // 1 January 1600 was a Saturday
  for (std::int64_t d = first + 1; d <= last; ++d) {
    // Three quarters of a day is 18:00. Days before the epoch have negative serials, and the
    // fraction still counts forward from midnight: day -1 is stored as -0.25 and must decode to
    // 18:00 on 29 December 1899, so the day has to be rounded down, not towards zero.
    const DateParts p = DecodeDateTime(static_cast<double>(d) + 0.75);
    ASSERT_EQ(DaysFromCivil(p.Year, p.Month, p.Day), d);
    ASSERT_EQ(p.Weekday, (prev.Weekday + 1) % 7);
    ASSERT_EQ(p.Hour, 18);
    const bool nextDay = p.Day == prev.Day + 1 && p.Month == prev.Month && p.Year == prev.Year;
    const bool nextMonth = p.Day == 1 && (p.Month == prev.Month + 1 || (p.Month == 1 && prev.Month == 12));
    ASSERT_TRUE(nextDay || nextMonth) << p.Year << "-" << p.Month << "-" << p.Day;
    prev = p;
  }
}

TEST(DateTime, DecodeRoundsToMillisecondsThenDropsSeconds) {
  // Rounding to milliseconds comes first: 59.9996 seconds become 60.000 and carry into 09:01,
  // while 59.999 stay as they are and are dropped, leaving 09:00. Taking away 46000 whole days
  // changes the date but not the time of day.
  struct Case {
    double t;
    int hour, minute;
  } cases[] = {
      {0.37499999999, 9, 0},                                     // 09:00 stored inexactly
      {EncodeDateTime(2026, 1, 1, 9, 0, 59, 999) - 46000, 9, 0},  // seconds never round up
      {EncodeDateTime(2026, 1, 1, 23, 59, 59, 999) - 46000, 23, 59},
      {(9 * 3600 + 59.9996) / 86400.0, 9, 1},  // within half a millisecond of 09:01
  };
  for (const auto& c : cases) {
    const DateParts p = DecodeDateTime(c.t);
    EXPECT_EQ(p.Hour, c.hour) << c.t;
    EXPECT_EQ(p.Minute, c.minute) << c.t;
  }
}

TEST(DateTime, FormatsBothClockForms) {
  const ZoneLocale en = EnglishLocale();
  struct Case {
    int hour, minute;
    const char *h24, *h12;
  } cases[] = {
      {0, 0, "00:00", "12:00 am"},   {0, 30, "00:30", "12:30 am"}, {9, 5, "09:05", "9:05 am"},
      {11, 59, "11:59", "11:59 am"}, {12, 0, "12:00", "12:00 pm"}, {13, 7, "13:07", "1:07 pm"},
      {23, 59, "23:59", "11:59 pm"},
  };
  for (const auto& c : cases) {
    // The 42 seconds must neither show nor round the minute up. In the 12-hour form, hours 0 and
    // 12 are both written as 12, and there is no leading zero.
    const TDateTime t = EncodeDateTime(2026, 12, 22, c.hour, c.minute, 42);
    EXPECT_EQ(FormatDateTime(Format24, t, en), c.h24);
    EXPECT_EQ(FormatDateTime(Format12, t, en), c.h12);
  }
  ZoneLocale dotted = en;
  dotted.TimeSeparator = ".";
  // The day names start with Sunday at index 0, so index 2 is Tuesday.
  dotted.ShortDayNames[2] = "Di";
  const TDateTime tue = EncodeDateTime(2026, 12, 22, 7, 5);
  EXPECT_EQ(FormatDateTime(Format24, tue, dotted), "07.05");
  EXPECT_EQ(FormatDateTime("ddd", tue, dotted), "Di");
  EXPECT_EQ(FormatDateTime("ddd", tue, en), "Tue");
}

TCityEntry Rule(int mode, int sm, int sd, int em, int ed) {
  TCityEntry e;
  e.Name = "X";
  e.DstMode = mode;
  e.DstStartMonth = sm;
  e.DstStartDay = sd;
  e.DstEndMonth = em;
  e.DstEndDay = ed;
  return e;
}

TEST(Dst, RuleTable) {
  // Mode 1 is on whatever the dates, and mode 2 goes by them. From 27 October to 30 March, 1027 is
  // greater than 330, so the period wraps: a day is in from 1027 on or before 330, and 15 June,
  // 615, is neither. From 28 to 31 February, 29 February is in, as 228 <= 229 < 231.
  struct Case {
    TCityEntry rule;
    int month, day;
    bool expected;
  } cases[] = {
      {Rule(0, 1, 1, 12, 31), 6, 1, false},
      {Rule(1, 1, 1, 1, 1), 6, 1, true},
      {Rule(3, 1, 1, 12, 31), 6, 1, false},  // unknown modes count as Off
      {Rule(-1, 1, 1, 12, 31), 6, 1, false},
      // northern: start day in, end day out
      {Rule(2, 4, 1, 10, 25), 3, 31, false},
      {Rule(2, 4, 1, 10, 25), 4, 1, true},
      {Rule(2, 4, 1, 10, 25), 10, 24, true},
      {Rule(2, 4, 1, 10, 25), 10, 25, false},
      // southern, wrapping over the new year: the start day is in too
      {Rule(2, 10, 27, 3, 30), 10, 26, false},
      {Rule(2, 10, 27, 3, 30), 10, 27, true},
      {Rule(2, 10, 27, 3, 30), 10, 28, true},
      {Rule(2, 10, 27, 3, 30), 1, 1, true},
      {Rule(2, 10, 27, 3, 30), 3, 29, true},
      {Rule(2, 10, 27, 3, 30), 3, 30, false},
      {Rule(2, 10, 27, 3, 30), 6, 15, false},
      // start equal to end: never
      {Rule(2, 5, 5, 5, 5), 5, 5, false},
      {Rule(2, 5, 5, 5, 5), 5, 6, false},
      // dates are compared as month * 100 + day: 31 February is 231
      {Rule(2, 2, 31, 3, 1), 3, 1, false},
      {Rule(2, 2, 28, 2, 31), 2, 29, true},
  };
  for (const auto& c : cases) {
    // late in the day: the change happens at 00:00, never at another hour
    const TDateTime t = EncodeDateTime(2024, c.month, c.day, 23, 59);
    EXPECT_EQ(IsDstInEffect(c.rule, t), c.expected)
        << "mode " << c.rule.DstMode << " " << c.rule.DstStartMonth << "/" << c.rule.DstStartDay
        << "-" << c.rule.DstEndMonth << "/" << c.rule.DstEndDay << " at " << c.month << "/" << c.day;
  }
}

// Hours and minutes each carry their own sign: three and a half hours behind is -3 and -30.
TCityEntry Zone(const char* name, int hours, int minutes = 0, int mode = 0) {
  TCityEntry e = Rule(mode, 1, 1, 1, 1);
  e.Name = name;
  e.OffsetHours = hours;
  e.OffsetMinutes = minutes;
  return e;
}

struct RefreshCase {
  const char* what;
  TCityEntry local, city;
  TDateTime now;
  float localOffset;
  const char *day, *h24, *h12, *mark;
};

// GoogleTest calls this to show a parameter; without it a failure would print the raw bytes of the
// struct.
void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.what; }

class Refresh : public testing::TestWithParam<RefreshCase> {};

TEST_P(Refresh, CityStrings) {
  const RefreshCase& c = GetParam();
  TCityTable table{};
  table[0] = c.local;
  table[1] = c.city;
  RefreshResult r24, r12;
  // The count of 2 includes the local slot, so the one row that comes back is slot 1.
  ComputeRefresh(table, 2, c.now, Format24, EnglishLocale(), r24);
  ComputeRefresh(table, 2, c.now, Format12, EnglishLocale(), r12);
  EXPECT_EQ(r24.LocalOffset, c.localOffset);
  ASSERT_EQ(r24.RowCount, 1);
  EXPECT_EQ(r24.Rows[0].Day, c.day);
  EXPECT_EQ(r24.Rows[0].TimeText, c.h24);
  EXPECT_EQ(r12.Rows[0].TimeText, c.h12);
  EXPECT_EQ(r24.Rows[0].Mark, c.mark);
}

const TDateTime Tue0900 = EncodeDateTime(2026, 12, 22, 9, 0);  // a Tuesday

// Each result is local time less the local offset, plus the city's. In the first case, Tuesday
// 09:00 less 10 hours is Monday 23:00 UTC, and 5 hours less is Monday 18:00. With DST on in the
// local slot the offset is 11, so UTC is Monday 22:00. The mark belongs to the city's DST only.
INSTANTIATE_TEST_SUITE_P(
    Zones, Refresh,
    testing::Values(
        RefreshCase{"west of local", Zone("L", 10), Zone("NY", -5), Tue0900, 10, "Mon", "18:00",
                    "6:00 pm", " "},
        RefreshCase{"plus half hour", Zone("L", 0), Zone("Adelaide", 9, 30), Tue0900, 0, "Tue",
                    "18:30", "6:30 pm", " "},
        RefreshCase{"minus half hour", Zone("L", 0), Zone("St Johns", -3, -30), Tue0900, 0, "Tue",
                    "05:30", "5:30 am", " "},
        RefreshCase{"local with minutes", Zone("L", 5, 30), Zone("UTC", 0), Tue0900, 5.5f, "Tue",
                    "03:30", "3:30 am", " "},
        RefreshCase{"city DST on", Zone("L", 0), Zone("C", 1, 0, 1), Tue0900, 0, "Tue", "11:00",
                    "11:00 am", "*"},
        RefreshCase{"local DST on", Zone("L", 10, 0, 1), Zone("UTC", 0), Tue0900, 11, "Mon",
                    "22:00", "10:00 pm", " "},
        RefreshCase{"city day before 14:00", Zone("L", 10), Zone("C", -4),
                    EncodeDateTime(2026, 12, 22, 13, 59), 10, "Mon", "23:59", "11:59 pm", " "},
        RefreshCase{"city day from 14:00", Zone("L", 10), Zone("C", -4),
                    EncodeDateTime(2026, 12, 22, 14, 0), 10, "Tue", "00:00", "12:00 am", " "},
        RefreshCase{"city noon", Zone("L", 0), Zone("C", 3), Tue0900, 0, "Tue", "12:00",
                    "12:00 pm", " "}),
    [](const testing::TestParamInfo<RefreshCase>& param) {
      std::string name = param.param.what;
      // Test names may hold only letters, digits and underscores, so "city day before 14:00"
      // becomes "city_day_before_14_00". The cast is needed because isalnum is undefined for
      // negative values.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// The city's rule is tested at its standard time, the hour added afterwards:
// at 23:30 standard time on the day before the start there is no DST yet.
TEST(RefreshDst, CityRuleUsesStandardTime) {
  TCityTable table{};
  table[0] = Zone("L", 0);
  table[1] = Zone("C", 0);
  table[1].DstMode = 2;
  table[1].DstStartMonth = 3;
  table[1].DstStartDay = 30;
  table[1].DstEndMonth = 10;
  table[1].DstEndDay = 26;
  RefreshResult r;
  ComputeRefresh(table, 2, EncodeDateTime(2026, 3, 29, 23, 30), Format24, EnglishLocale(), r);
  EXPECT_EQ(r.Rows[0].TimeText, "23:30");
  EXPECT_EQ(r.Rows[0].Mark, " ");
  // The standard date is still 25 October, the last day before the end, so the hour is added even
  // though it carries the shown time into the end day.
  ComputeRefresh(table, 2, EncodeDateTime(2026, 10, 25, 23, 30), Format24, EnglishLocale(), r);
  EXPECT_EQ(r.Rows[0].Day, "Mon");  // 00:30 on 26 October, shown with the DST hour
  EXPECT_EQ(r.Rows[0].TimeText, "00:30");
  EXPECT_EQ(r.Rows[0].Mark, "*");
}

// Slot 0's rule is tested at the local wall-clock date: just after local
// midnight on the start day DST is in effect although UTC is still on the day
// before; just after midnight on the end day it is over.
TEST(RefreshDst, LocalRuleUsesLocalDate) {
  TCityTable table{};
  table[0] = Zone("L", 10, 0, 2);
  table[0].DstStartMonth = 12;
  table[0].DstStartDay = 22;
  table[0].DstEndMonth = 3;
  table[0].DstEndDay = 1;
  table[1] = Zone("UTC", 0);
  RefreshResult r;
  // The local date is the start day, so the offset is 10 + 1 and UTC is 13:30 on 21 December. On 1
  // March, the end day, it is 10 again, and 00:30 gives 14:30.
  ComputeRefresh(table, 2, EncodeDateTime(2026, 12, 22, 0, 30), Format24, EnglishLocale(), r);
  EXPECT_EQ(r.LocalOffset, 11);
  EXPECT_EQ(r.Rows[0].TimeText, "13:30");
  ComputeRefresh(table, 2, EncodeDateTime(2027, 3, 1, 0, 30), Format24, EnglishLocale(), r);
  EXPECT_EQ(r.LocalOffset, 10);
  EXPECT_EQ(r.Rows[0].TimeText, "14:30");
}

TEST(RefreshListing, OnlyNamedListedSlots) {
  TCityTable table{};
  for (int s = 0; s < SlotCount; ++s) table[static_cast<std::size_t>(s)] = Zone("Z", s % 5);
  table[3].Name.clear();
  struct Case {
    int cityCount;
    std::vector<int> slots;
  } cases[] = {{0, {}}, {1, {}}, {5, {1, 2, 4}}};
  // The count includes slot 0, which gets no row: 5 covers cities 1 to 4, and slot 3 is left out
  // for its empty name.
  for (const auto& c : cases) {
    RefreshResult r;
    ComputeRefresh(table, c.cityCount, Tue0900, Format24, EnglishLocale(), r);
    std::vector<int> got;
    for (int i = 0; i < r.RowCount; ++i) got.push_back(r.Rows[static_cast<std::size_t>(i)].Slot);
    EXPECT_EQ(got, c.slots) << c.cityCount;
  }
  RefreshResult all;
  ComputeRefresh(table, 33, Tue0900, Format24, EnglishLocale(), all);
  // 32 cities less the unnamed one. Rows are filled without gaps, so row 30 is slot 32, and Slot
  // has to be used to find the city.
  EXPECT_EQ(all.RowCount, 31);
  EXPECT_EQ(all.Rows[30].Slot, 32);
}

}  // namespace
}  // namespace kel
