#pragma once
// Cities that follow a zone of the machine's zone data: which zone, its
// offset and daylight saving at an instant, the fixed-date rule of the table
// that comes nearest to it in a year, and finding a zone by name. The zone
// data itself comes in through ZoneSource (the system's, or a test's).

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cityentry.h"
#include "zonetime.h"

namespace kel {

inline constexpr std::int64_t MsPerSecond = 1000;
inline constexpr std::int64_t NoStart = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t NoEnd = std::numeric_limits<std::int64_t>::max();

// A stretch of time with one offset: [StartMs, EndMs) in milliseconds since
// 1970 UTC.
struct ZonePeriod {
  std::int64_t StartMs = NoStart;
  std::int64_t EndMs = NoEnd;
  int OffsetSeconds = 0;  // ahead of UTC, daylight saving included
  bool Dst = false;       // the clocks are on their summer time
  bool Contains(std::int64_t ms) const { return StartMs <= ms && ms < EndMs; }
  bool operator==(const ZonePeriod&) const = default;
};

struct ZoneName {
  std::string Id;       // as the zone data names it: "Asia/Kolkata"
  std::string City;     // "Kolkata"
  std::string Country;  // "India"; empty for zones of no country
};

// The machine's zone data.
class ZoneSource {
 public:
  virtual ~ZoneSource() = default;
  // Every zone the data holds.
  virtual const std::vector<ZoneName>& Zones() const = 0;
  virtual bool Knows(const std::string& id) const = 0;
  // One zone's city and country, without reading the whole list.
  virtual ZoneName Named(const std::string& id) const = 0;
  // The period of a known zone that holds the instant.
  virtual ZonePeriod PeriodAt(const std::string& id, std::int64_t utcMs) const = 0;
  // The zone the machine is set to now.
  virtual std::string MachineZone() const = 0;
  // Lets go of what was read for a search of the whole list.
  virtual void LetGo() const {}
};

// What a slot follows: a zone of the data, or (MachineZoneId) whatever zone
// the machine is set to.
inline constexpr const char* MachineZoneId = "Machine";

// The machine's clock, read once: its wall-clock time and the instant.
struct Moment {
  TDateTime Local = 0;
  std::int64_t UtcMs = 0;
  // How far the machine's wall clock is ahead of UTC.
  std::int64_t MachineOffsetMs() const;
};
TDateTime FromUnixMs(std::int64_t ms);
std::int64_t ToUnixMs(TDateTime t);
// The moment whose wall clock reads LOCAL in a zone OFFSETSECONDS ahead of UTC.
Moment MomentAt(TDateTime local, int offsetSeconds);

// Which slots follow which zone, with each one's current period, so that the
// zone data is asked again only when an instant leaves it.
class SlotZones {
 public:
  explicit SlotZones(const ZoneSource* source = nullptr) : source_(source) {}
  const ZoneSource* Source() const { return source_; }

  // The zone the slot follows; empty when it follows none.
  const std::string& Zone(int slot) const { return slots_[static_cast<std::size_t>(slot)].zone; }
  bool Follows(int slot) const { return !Zone(slot).empty(); }
  void Follow(int slot, std::string zone);
  void Unfollow(int slot) { Follow(slot, {}); }

  // The slot's zone at the instant. Only for a slot that follows a zone of the
  // data, with a source.
  const ZonePeriod& At(int slot, std::int64_t utcMs);
  // How many times the zone data was asked (for the measurements).
  long Lookups() const { return lookups_; }

 private:
  struct Slot {
    std::string zone;
    std::optional<ZonePeriod> period;
  };
  const ZoneSource* source_;
  std::array<Slot, SlotCount> slots_{};
  long lookups_ = 0;
};

// One refresh as ComputeRefresh does it, with the slots that follow a zone
// taken from the zone data at the instant. When slot 0 follows the machine's
// zone, UTC is the machine's; when it follows another zone, UTC is the local
// clock less that zone's offset; otherwise it comes from slot 0's offset and
// rule as ComputeRefresh has it.
void ComputeRefresh(const TCityTable& table, int cityCount, const Moment& now, SlotZones& zones,
                    std::string_view timeFormat, const ZoneLocale& locale, RefreshResult& out);

// The local zone's offset from UTC in seconds as the table's slot 0 gives it
// at the machine's wall-clock time (ComputeLocalOffset).
int TableLocalOffsetSeconds(const TCityEntry& local, TDateTime now);

// The fixed-date rule of the table (offset, DST mode and dates) that is wrong
// for the fewest hours of the year in the zone; the rule's dates are in the
// zone's standard time, as IsDstInEffect reads them.
struct FixedRule {
  std::int32_t OffsetHours = 0, OffsetMinutes = 0, DstMode = 0;
  std::int32_t DstStartMonth = 1, DstStartDay = 1, DstEndMonth = 1, DstEndDay = 1;
  double WrongHours = 0;  // how long in that year the rule's time is not the zone's
  void ApplyTo(TCityEntry& slot) const;
};
FixedRule BestFixedRule(const ZoneSource& source, const std::string& id, int year);

// The zones whose city, country or name holds QUERY (case and accents aside,
// "_" read as a space), best first: the city's start, a word of it, the
// country, anywhere. An empty query gives them all, by city.
std::vector<ZoneName> FindZones(const std::vector<ZoneName>& zones, std::string_view query);

// "UTC+5:30", "UTC-5", "UTC".
std::string UtcOffsetText(int offsetSeconds);
// "Kolkata, India" (the city alone for zones of no country).
std::string ZoneLabel(const ZoneName& zone);
// The city of a zone's name: "America/Argentina/Buenos_Aires" gives "Buenos Aires".
std::string CityOfZone(std::string_view id);

// Lower case, accents taken off the letters of the Latin alphabets, "_" as a
// space: what the search compares.
std::string FoldForSearch(std::string_view utf8);

// Which zone each slot follows, as the settings keep it, with what the slot
// held when the link was made: the link applies only while the slot still
// holds that name. Kept as "<zone>|<name>" under the value ZoneLinkValue(slot).
struct ZoneLink {
  std::string Zone;
  std::string Name;  // UTF-8
  bool operator==(const ZoneLink&) const = default;
};
std::string ZoneLinkValue(int slot);  // "Zone3"
// What the default table's slots follow from a first start: slot 0 the
// machine's zone, the four cities their own.
struct DefaultZone {
  int Slot;
  const char* Zone;
};
inline constexpr DefaultZone DefaultZones[] = {
    {0, MachineZoneId}, {1, "Australia/Sydney"}, {2, "Europe/Rome"}, {3, "Europe/London"}, {4, "America/New_York"}};
std::string EncodeZoneLink(const ZoneLink& link);
// Nothing for an empty or malformed value.
std::optional<ZoneLink> DecodeZoneLink(std::string_view data);

}  // namespace kel
