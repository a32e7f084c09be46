// Cities that follow a zone: real zones of the machine's zone data against
// known answers, and the following itself over a zone source of the test's.
#include <gtest/gtest.h>

#include <map>

#include "zonedata.h"
#include "zones.h"

namespace kel {
namespace {

std::int64_t UtcMs(int y, int mo, int d, int h, int mi) {
  return ToUnixMs(EncodeDateTime(y, mo, d, h, mi));
}

TCityTable TableWith(const std::string& name, int hours = 0) {
  TCityTable t{};
  t[0].Name = "Here";
  t[1].Name = name;
  t[1].OffsetHours = hours;
  return t;
}

// The machine's zone data, with the machine itself at UTC.
struct RealZones : testing::Test {
  SystemZones zones{[] { return std::string("UTC"); }};
};

struct Instant {
  const char* zone;
  std::int64_t utc;
  const char* day;
  const char* time;
  const char* mark;
};

// On both switch days at the minute either side, in a later year, across the
// new year, at 45-minute offsets, with Lord Howe's half hour, Casablanca's
// Ramadan and Ireland's winter time (negative daylight saving in the data).
const Instant Instants[] = {
    {"Europe/Berlin", UtcMs(2027, 3, 28, 0, 59), "Sun", "01:59", " "},
    {"Europe/Berlin", UtcMs(2027, 3, 28, 1, 0), "Sun", "03:00", "*"},
    {"Europe/Berlin", UtcMs(2027, 10, 31, 0, 59), "Sun", "02:59", "*"},
    {"Europe/Berlin", UtcMs(2027, 10, 31, 1, 0), "Sun", "02:00", " "},
    {"Europe/Berlin", UtcMs(2035, 3, 25, 0, 59), "Sun", "01:59", " "},
    {"Europe/Berlin", UtcMs(2035, 3, 25, 1, 0), "Sun", "03:00", "*"},
    {"America/New_York", UtcMs(2027, 3, 14, 6, 59), "Sun", "01:59", " "},
    {"America/New_York", UtcMs(2027, 3, 14, 7, 0), "Sun", "03:00", "*"},
    {"America/New_York", UtcMs(2027, 11, 7, 5, 59), "Sun", "01:59", "*"},
    {"America/New_York", UtcMs(2027, 11, 7, 6, 0), "Sun", "01:00", " "},
    {"Australia/Sydney", UtcMs(2027, 12, 31, 12, 59), "Fri", "23:59", "*"},
    {"Australia/Sydney", UtcMs(2027, 12, 31, 13, 0), "Sat", "00:00", "*"},
    {"Australia/Sydney", UtcMs(2027, 4, 3, 15, 59), "Sun", "02:59", "*"},
    {"Australia/Sydney", UtcMs(2027, 4, 3, 16, 0), "Sun", "02:00", " "},
    {"Asia/Kathmandu", UtcMs(2027, 7, 1, 0, 0), "Thu", "05:45", " "},
    {"Pacific/Chatham", UtcMs(2027, 7, 1, 0, 0), "Thu", "12:45", " "},
    {"Australia/Lord_Howe", UtcMs(2027, 4, 3, 14, 59), "Sun", "01:59", "*"},
    {"Australia/Lord_Howe", UtcMs(2027, 4, 3, 15, 0), "Sun", "01:30", " "},
    {"Australia/Lord_Howe", UtcMs(2027, 10, 2, 15, 29), "Sun", "01:59", " "},
    {"Australia/Lord_Howe", UtcMs(2027, 10, 2, 15, 30), "Sun", "02:30", "*"},
    {"Africa/Casablanca", UtcMs(2027, 2, 7, 1, 59), "Sun", "02:59", "*"},
    {"Africa/Casablanca", UtcMs(2027, 2, 7, 2, 0), "Sun", "02:00", " "},
    {"Africa/Casablanca", UtcMs(2027, 7, 1, 12, 0), "Thu", "13:00", "*"},
    {"Europe/Dublin", UtcMs(2027, 1, 15, 12, 0), "Fri", "12:00", " "},
    {"Europe/Dublin", UtcMs(2027, 7, 15, 12, 0), "Thu", "13:00", "*"},
    {"Asia/Kolkata", UtcMs(2027, 7, 1, 12, 0), "Thu", "17:30", " "},
};

TEST_F(RealZones, FollowedCityIsRightAtEveryInstant) {
  for (const Instant& c : Instants) {
    SCOPED_TRACE(std::string(c.zone) + " at " + std::to_string(c.utc));
    ASSERT_TRUE(zones.Knows(c.zone));
    // The table's own offset for the city is ignored while it follows.
    const TCityTable table = TableWith("City", 7);
    SlotZones followed(&zones);
    followed.Follow(0, MachineZoneId);
    followed.Follow(1, c.zone);
    RefreshResult r;
    ComputeRefresh(table, 2, Moment{FromUnixMs(c.utc), c.utc}, followed, Format24, EnglishLocale(), r);
    ASSERT_EQ(r.RowCount, 1);
    EXPECT_EQ(r.Rows[0].Day, c.day);
    EXPECT_EQ(r.Rows[0].TimeText, c.time);
    EXPECT_EQ(r.Rows[0].Mark, c.mark);
  }
}

struct Rule {
  const char* zone;
  int hours, minutes, mode, startMonth, startDay, endMonth, endDay;
  double wrongHours;
};

// The switch is at 00:00 of the rule's day, real zones switch at their own
// hour: those hours are what even the best fixed rule gets wrong.
const Rule Rules2027[] = {
    {"Europe/Berlin", 1, 0, 2, 3, 28, 10, 31, 4},
    {"America/New_York", -5, 0, 2, 3, 14, 11, 7, 3},
    {"Australia/Sydney", 10, 0, 2, 10, 3, 4, 4, 4},
    {"Africa/Casablanca", 0, 0, 2, 3, 14, 2, 7, 4},
    {"Asia/Kathmandu", 5, 45, 0, 1, 1, 1, 1, 0},
    {"America/St_Johns", -3, -30, 2, 3, 14, 11, 7, 3},
    {"Asia/Kolkata", 5, 30, 0, 1, 1, 1, 1, 0},
};

TEST_F(RealZones, BestFixedRuleOfAYear) {
  for (const Rule& c : Rules2027) {
    SCOPED_TRACE(c.zone);
    const FixedRule r = BestFixedRule(zones, c.zone, 2027);
    EXPECT_EQ(r.OffsetHours, c.hours);
    EXPECT_EQ(r.OffsetMinutes, c.minutes);
    EXPECT_EQ(r.DstMode, c.mode);
    if (c.mode == 2) {
      EXPECT_EQ(r.DstStartMonth * 100 + r.DstStartDay, c.startMonth * 100 + c.startDay);
      EXPECT_EQ(r.DstEndMonth * 100 + r.DstEndDay, c.endMonth * 100 + c.endDay);
    }
    EXPECT_DOUBLE_EQ(r.WrongHours, c.wrongHours);
  }
}

// The rule worked out by the table's own arithmetic, hour by hour over the
// year, is wrong exactly as long as BestFixedRule says; in the next year
// the same dates are wrong for days, which the followed zone is not.
TEST_F(RealZones, FixedRuleAgainstTheTablesArithmetic) {
  for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "Australia/Lord_Howe"}) {
    SCOPED_TRACE(zone);
    const FixedRule rule = BestFixedRule(zones, zone, 2027);
    TCityTable table = TableWith("City");
    rule.ApplyTo(table[1]);
    auto wrongHoursIn = [&](int year) {
      int wrong = 0;
      for (std::int64_t ms = UtcMs(year, 1, 1, 0, 30); ms < UtcMs(year + 1, 1, 1, 0, 0); ms += 3'600'000) {
        RefreshResult r;
        ComputeRefresh(table, 2, FromUnixMs(ms), Format24, EnglishLocale(), r);  // UTC as the local clock
        const int offset = zones.PeriodAt(zone, ms).OffsetSeconds;
        if (ToUnixMs(r.Rows[0].Time) != ms + offset * std::int64_t{1000}) ++wrong;
      }
      return wrong;
    };
    EXPECT_NEAR(wrongHoursIn(2027), rule.WrongHours, 1.0);
    if (rule.DstMode == 2) {
      EXPECT_GT(wrongHoursIn(2028), 24) << "the fixed dates go stale";
    }
  }
}

TEST_F(RealZones, FindsZonesByCityCountryOrName) {
  const std::vector<ZoneName> all = zones.Zones();
  ASSERT_GT(all.size(), 300u);
  const struct {
    const char* typed;
    const char* first;
  } cases[] = {{"kolk", "Asia/Kolkata"},    {"new y", "America/New_York"}, {"sao", "America/Sao_Paulo"},
               {"SÃO P", "America/Sao_Paulo"}, {"buenos", "America/Argentina/Buenos_Aires"},
               {"lord", "Australia/Lord_Howe"}, {"europe/ber", "Europe/Berlin"}, {"nepal", "Asia/Kathmandu"}};
  for (const auto& c : cases) {
    const std::vector<ZoneName> found = FindZones(all, c.typed);
    ASSERT_FALSE(found.empty()) << c.typed;
    EXPECT_EQ(found.front().Id, c.first) << c.typed;
  }
  const std::vector<ZoneName> india = FindZones(all, "kolk");
  EXPECT_EQ(ZoneLabel(india.front()), "Kolkata, India");
  EXPECT_EQ(UtcOffsetText(zones.PeriodAt("Asia/Kolkata", UtcMs(2027, 1, 4, 0, 0)).OffsetSeconds), "UTC+5:30");
  const std::vector<ZoneName> ny = FindZones(all, "new y");
  EXPECT_EQ(ZoneLabel(ny.front()), "New York, United States");
  EXPECT_EQ(FindZones(all, "").size(), all.size()) << "nothing typed lists every zone";
  EXPECT_TRUE(FindZones(all, "qqqzzz").empty());
}

// A zone source of the test's: fixed periods, and a count of the questions.
class FakeZones : public ZoneSource {
 public:
  const std::vector<ZoneName>& Zones() const override { return names; }
  ZoneName Named(const std::string& id) const override { return {id, CityOfZone(id), {}}; }
  bool Knows(const std::string& id) const override { return periods.count(id) != 0; }
  ZonePeriod PeriodAt(const std::string& id, std::int64_t ms) const override {
    ++asked;
    for (const ZonePeriod& p : periods.at(id)) {
      if (p.Contains(ms)) return p;
    }
    return {};
  }
  std::string MachineZone() const override { return "Test/Home"; }

  std::map<std::string, std::vector<ZonePeriod>> periods;
  mutable int asked = 0;
  std::vector<ZoneName> names;
};

TEST(SlotZones, AsksTheZoneDataOncePerPeriod) {
  FakeZones source;
  const std::int64_t change = UtcMs(2027, 3, 28, 1, 0);
  source.periods["Test/Zone"] = {{NoStart, change, 3600, false}, {change, NoEnd, 7200, true}};
  SlotZones followed(&source);
  followed.Follow(0, MachineZoneId);
  followed.Follow(1, "Test/Zone");
  const TCityTable table = TableWith("City");
  RefreshResult r;
  // A day of refreshes, once a second, across the change.
  for (std::int64_t ms = change - 43'200'000; ms < change + 43'200'000; ms += 1000) {
    ComputeRefresh(table, 2, Moment{FromUnixMs(ms), ms}, followed, Format24, EnglishLocale(), r);
  }
  EXPECT_EQ(source.asked, 2);
  EXPECT_EQ(r.Rows[0].Mark, "*");
  followed.Follow(1, "Test/Zone");  // the same zone again keeps what it knows
  ComputeRefresh(table, 2, Moment{FromUnixMs(change), change}, followed, Format24, EnglishLocale(), r);
  EXPECT_EQ(source.asked, 2);
}

// Where UTC comes from: the machine when slot 0 follows its zone (whatever
// slot 0's offset says), the local clock less slot 0's zone when it follows
// another, slot 0's own offset and rule otherwise.
TEST(SlotZones, WhereUtcComesFrom) {
  FakeZones source;
  source.periods["Test/Plus2"] = {{NoStart, NoEnd, 7200, true}};
  const TDateTime local = EncodeDateTime(2027, 7, 1, 14, 0);
  const Moment machine = MomentAt(local, 9 * 3600);  // the machine's own zone is 9 hours ahead
  TCityTable table = TableWith("Greenwich", 0);
  table[0].OffsetHours = 10;

  const struct {
    const char* localZone;
    const char* time;
  } cases[] = {{"", "04:00"}, {MachineZoneId, "05:00"}, {"Test/Plus2", "12:00"}};
  for (const auto& c : cases) {
    SlotZones followed(&source);
    followed.Follow(0, c.localZone);
    RefreshResult r;
    ComputeRefresh(table, 2, machine, followed, Format24, EnglishLocale(), r);
    EXPECT_EQ(r.Rows[0].TimeText, c.time) << c.localZone;
  }
}

TEST(ZoneLinks, KeptAsZoneAndName) {
  EXPECT_EQ(ZoneLinkValue(3), "Zone3");
  EXPECT_EQ(EncodeZoneLink({"Europe/London", "London"}), "Europe/London|London");
  EXPECT_EQ(DecodeZoneLink("Europe/London|London"), (ZoneLink{"Europe/London", "London"}));
  EXPECT_EQ(DecodeZoneLink("Machine|Home | office"), (ZoneLink{"Machine", "Home | office"}));
  for (const char* bad : {"", "|London", "Europe/London|", "Europe/London"}) {
    EXPECT_FALSE(DecodeZoneLink(bad).has_value()) << bad;
  }
}

TEST(ZoneText, OffsetsAndFolding) {
  const std::pair<int, const char*> offsets[] = {
      {0, "UTC"}, {19800, "UTC+5:30"}, {-18000, "UTC-5"}, {20700, "UTC+5:45"}, {-34200, "UTC-9:30"}, {46800, "UTC+13"}};
  for (const auto& [seconds, text] : offsets) EXPECT_EQ(UtcOffsetText(seconds), text);
  EXPECT_EQ(FoldForSearch("São_Paulo"), "sao paulo");
  EXPECT_EQ(FoldForSearch("Côte d’Ivoire"), "cote d'ivoire");
  EXPECT_EQ(FoldForSearch("Łódź ÆØ"), "lodz aeo");
  EXPECT_EQ(FoldForSearch("東京"), "東京");
  EXPECT_EQ(FoldForSearch("\xC3"), "\xC3") << "a cut character is kept as it is";
  EXPECT_EQ(CityOfZone("America/Argentina/Buenos_Aires"), "Buenos Aires");
  EXPECT_EQ(CityOfZone("UTC"), "UTC");
}

}  // namespace
}  // namespace kel
