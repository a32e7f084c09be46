// How a city stands from here: its hours ahead or behind, tomorrow or
// yesterday, working hours; and a muted time that stays readable.
#include <gtest/gtest.h>

#include "planning.h"

namespace kel {
namespace {

struct Case {
  const char* what;
  TDateTime utc;
  int cityMinutes;  // the city's offset from UTC
  float localOffset;
  const char* text;
  const char* spoken;
};

const TDateTime Tue2300 = EncodeDateTime(2026, 12, 22, 23, 0);
const TDateTime Tue0100 = EncodeDateTime(2026, 12, 22, 1, 0);

const Case Cases[] = {
    {"ahead, tomorrow, before work", Tue2300, 8 * 60, 0, "+8 h, tomorrow, outside working hours",
     "8 hours ahead, tomorrow, outside working hours"},
    {"behind by a half hour, yesterday", Tue0100, -(3 * 60 + 30), 1, "-4 h 30, yesterday, outside working hours",
     "4 hours 30 minutes behind, yesterday, outside working hours"},
    {"same time, working", EncodeDateTime(2026, 12, 22, 9, 0), 60, 1, "same time", "same time"},
    {"45 minutes ahead", EncodeDateTime(2026, 12, 22, 9, 0), 5 * 60 + 45, 5, "+0 h 45", "45 minutes ahead"},
    {"an hour behind at 18:00", EncodeDateTime(2026, 12, 22, 18, 0), 0, 1, "-1 h, outside working hours",
     "1 hour behind, outside working hours"},
    {"working from 08:00", EncodeDateTime(2026, 12, 22, 7, 0), 60, 10, "-9 h", "9 hours behind"},
    {"across midnight into the local next day", EncodeDateTime(2026, 12, 22, 14, 30), -5 * 60, 10,
     "-15 h, yesterday", "15 hours behind, yesterday"},
};

TEST(Planning, HoursFromHereTomorrowAndWorkingHours) {
  for (const Case& c : Cases) {
    const TDateTime city = c.utc + c.cityMinutes / 1440.0;
    const Planning p = PlanningOf(city, c.utc, c.localOffset);
    EXPECT_EQ(PlanningText(p), c.text) << c.what;
    EXPECT_EQ(PlanningSpoken(p), c.spoken) << c.what;
  }
}

// Black on white, white on a dark grid, and a pale text that is barely
// readable as it is: muted, each stays at the readable contrast or above,
// and is lighter (or darker) than the text it stands for.
TEST(Planning, MutedTimeStaysReadable) {
  const struct {
    Rgb text, base;
  } palettes[] = {{{0, 0, 0}, {255, 255, 255}}, {{255, 255, 255}, {42, 42, 42}}, {{20, 20, 60}, {240, 240, 230}},
                  {{118, 118, 118}, {255, 255, 255}}};
  for (const auto& c : palettes) {
    const Rgb muted = MutedColour(c.text, c.base);
    EXPECT_GE(ContrastRatio(muted, c.base), ReadableContrast);
    EXPECT_LE(ContrastRatio(muted, c.base), ContrastRatio(c.text, c.base));
  }
  EXPECT_NE(MutedColour({0, 0, 0}, {255, 255, 255}), (Rgb{0, 0, 0})) << "black on white is muted";
  EXPECT_NEAR(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
}

TEST(Planning, TipLine) {
  EXPECT_EQ(TipLine("Sydney", "Tue", "10:00 am", Planning{60, 0, false}), "Sydney  Tue 10:00 am  +1 h");
  EXPECT_EQ(TipLine("Lima", "Mon", "19:00", Planning{-15 * 60, -1, true}),
            "Lima  Mon 19:00  -15 h, yesterday, outside working hours");
}

}  // namespace
}  // namespace kel
