#include "zones.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace kel {
namespace {

constexpr std::int64_t MsPerDay = 86'400'000;
constexpr std::int64_t MsPerHour = 3'600'000;
// Far beyond any real date; keeps the integer arithmetic defined for wild values.
constexpr long double MaxAbsMs = 1e17L;

// The part of [from, to) that lies in the period.
std::int64_t Overlap(const ZonePeriod& p, std::int64_t from, std::int64_t to) {
  const std::int64_t a = std::max(from, p.StartMs), b = std::min(to, p.EndMs);
  return b > a ? b - a : 0;
}

}  // namespace

TDateTime FromUnixMs(std::int64_t ms) {
  return static_cast<double>(UnixEpochDay + static_cast<long double>(ms) / MsPerDay);
}

std::int64_t ToUnixMs(TDateTime t) {
  long double ms = std::round((static_cast<long double>(t) - UnixEpochDay) * MsPerDay);
  if (!std::isfinite(ms)) ms = 0;
  return static_cast<std::int64_t>(std::clamp(ms, -MaxAbsMs, MaxAbsMs));
}

std::int64_t Moment::MachineOffsetMs() const { return ToUnixMs(Local) - UtcMs; }

Moment MomentAt(TDateTime local, int offsetSeconds) {
  return {local, ToUnixMs(local) - std::int64_t{offsetSeconds} * MsPerSecond};
}

void SlotZones::Follow(int slot, std::string zone) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (s.zone != zone) s.period.reset();
  s.zone = std::move(zone);
}

const ZonePeriod& SlotZones::At(int slot, std::int64_t utcMs) {
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  if (!s.period || !s.period->Contains(utcMs)) {
    s.period = source_->PeriodAt(s.zone, utcMs);
    ++lookups_;
  }
  return *s.period;
}

int TableLocalOffsetSeconds(const TCityEntry& local, TDateTime now) {
  return static_cast<int>(std::lround(static_cast<double>(ComputeLocalOffset(local, now)) * 3600.0));
}

void ComputeRefresh(const TCityTable& table, int cityCount, const Moment& now, SlotZones& zones,
                    std::string_view timeFormat, const ZoneLocale& locale, RefreshResult& out) {
  const ZoneSource* source = zones.Source();
  // A slot follows its zone where there is zone data for it.
  const auto followsData = [&](int s) { return source && zones.Follows(s) && zones.Zone(s) != MachineZoneId; };
  const auto followsMachine = [&](int s) { return zones.Zone(s) == MachineZoneId; };

  std::int64_t utcMs = 0;
  if (followsMachine(0)) {
    utcMs = now.UtcMs;
    out.LocalOffset = static_cast<float>(static_cast<double>(now.MachineOffsetMs()) / MsPerHour);
    out.Utc = FromUnixMs(utcMs);
  } else if (followsData(0)) {
    // The wall clock read in the local zone: its offset at the instant the
    // clock shows, found from the machine's instant as the first guess.
    const std::int64_t localMs = ToUnixMs(now.Local);
    const int guess = zones.At(0, now.UtcMs).OffsetSeconds;
    const int offset = zones.At(0, localMs - std::int64_t{guess} * MsPerSecond).OffsetSeconds;
    utcMs = localMs - std::int64_t{offset} * MsPerSecond;
    out.LocalOffset = static_cast<float>(offset / 3600.0);
    out.Utc = FromUnixMs(utcMs);
  } else {
    // The table's arithmetic: the local clock less slot 0's offset and rule.
    out.LocalOffset = ComputeLocalOffset(table[0], now.Local);
    out.Utc = static_cast<double>(now.Local - static_cast<long double>(out.LocalOffset) / 24.0L);
    utcMs = ToUnixMs(out.Utc);
  }

  out.RowCount = 0;
  for (int s = 1; s <= LastListedSlot(cityCount); ++s) {
    const TCityEntry& slot = table[static_cast<std::size_t>(s)];
    if (slot.Name.empty()) continue;
    CityTime& row = out.Rows[static_cast<std::size_t>(out.RowCount++)];
    row.Slot = s;
    if (followsData(s)) {
      const ZonePeriod& p = zones.At(s, utcMs);
      row.Time = FromUnixMs(utcMs + std::int64_t{p.OffsetSeconds} * MsPerSecond);
      row.Dst = p.Dst;
    } else if (followsMachine(s)) {
      row.Time = FromUnixMs(utcMs + now.MachineOffsetMs());
      row.Dst = false;
    } else {
      row.Time = static_cast<double>(out.Utc + (slot.OffsetHours + slot.OffsetMinutes / 60.0L) / 24.0L);
      row.Dst = IsDstInEffect(slot, row.Time);
      if (row.Dst) row.Time = static_cast<double>(row.Time + 1.0L / 24.0L);
    }
    row.Mark = row.Dst ? "*" : " ";
    row.Day = FormatDateTime("ddd", row.Time, locale);
    row.TimeText = FormatDateTime(timeFormat, row.Time, locale);
  }
}

// Without zones: every slot by the table's arithmetic.
void ComputeRefresh(const TCityTable& table, int cityCount, TDateTime now, std::string_view timeFormat,
                    const ZoneLocale& locale, RefreshResult& out) {
  SlotZones none;
  ComputeRefresh(table, cityCount, Moment{now, 0}, none, timeFormat, locale, out);
}

void FixedRule::ApplyTo(TCityEntry& slot) const {
  slot.OffsetHours = OffsetHours;
  slot.OffsetMinutes = OffsetMinutes;
  slot.DstMode = DstMode;
  slot.DstStartMonth = DstStartMonth;
  slot.DstStartDay = DstStartDay;
  slot.DstEndMonth = DstEndMonth;
  slot.DstEndDay = DstEndDay;
}

// Each offset the zone keeps in the year is tried as the standard one, with
// the daylight-saving hour its rule adds; the dates of the rule are the run of
// days (over the new year too) that takes the most wrong time away, found by
// trying every run. A day of the rule counts from 00:00 standard time.
FixedRule BestFixedRule(const ZoneSource& source, const std::string& id, int year) {
  const std::int64_t firstDay = DaysFromCivil(year, 1, 1) - UnixEpochDay;  // since 1970
  const int days = static_cast<int>(DaysFromCivil(year + 1, 1, 1) - DaysFromCivil(year, 1, 1));

  // The periods from a day before the year to a day after it: every offset
  // is at most a day from UTC.
  std::vector<ZonePeriod> periods;
  const std::int64_t to = (firstDay + days + 1) * MsPerDay;
  for (std::int64_t ms = (firstDay - 1) * MsPerDay; ms < to && periods.size() < 4096;) {
    const ZonePeriod p = source.PeriodAt(id, ms);
    periods.push_back(p);
    if (p.EndMs <= ms) break;
    ms = p.EndMs;
  }
  std::vector<int> offsets;
  for (const ZonePeriod& p : periods) {
    if (std::find(offsets.begin(), offsets.end(), p.OffsetSeconds) == offsets.end()) offsets.push_back(p.OffsetSeconds);
  }
  std::sort(offsets.begin(), offsets.end());

  FixedRule best;
  std::int64_t bestWrong = -1;
  std::vector<std::int64_t> gain(static_cast<std::size_t>(days));  // per day: what the rule's hour wins on it
  for (const int standard : offsets) {
    std::int64_t wrongOff = 0;  // wrong time with no daylight saving at all
    for (int d = 0; d < days; ++d) {
      const std::int64_t from = (firstDay + d) * MsPerDay - std::int64_t{standard} * MsPerSecond;
      std::int64_t atStandard = 0, atSummer = 0;
      for (const ZonePeriod& p : periods) {
        if (p.OffsetSeconds == standard) atStandard += Overlap(p, from, from + MsPerDay);
        if (p.OffsetSeconds == standard + 3600) atSummer += Overlap(p, from, from + MsPerDay);
      }
      wrongOff += MsPerDay - atStandard;
      gain[static_cast<std::size_t>(d)] = atSummer - atStandard;
    }
    // The run [start, start + length) of days, wrapping over the year's end,
    // that wins the most; the whole year would be another standard offset.
    std::int64_t bestGain = 0;
    int bestStart = 0, bestLength = 0;
    for (int start = 0; start < days; ++start) {
      std::int64_t sum = 0;
      for (int length = 1; length < days; ++length) {
        sum += gain[static_cast<std::size_t>((start + length - 1) % days)];
        if (sum > bestGain) std::tie(bestGain, bestStart, bestLength) = std::tuple(sum, start, length);
      }
    }
    const std::int64_t wrong = wrongOff - bestGain;
    if (bestWrong >= 0 && wrong >= bestWrong) continue;
    bestWrong = wrong;
    best = FixedRule{};
    best.OffsetHours = standard / 3600;
    best.OffsetMinutes = standard % 3600 / 60;
    if (bestLength > 0) {
      const auto date = [&](int d) { return DecodeDateTime(static_cast<double>(DaysFromCivil(year, 1, 1) + d % days)); };
      const DateParts start = date(bestStart), end = date(bestStart + bestLength);
      best.DstMode = 2;
      best.DstStartMonth = start.Month;
      best.DstStartDay = start.Day;
      best.DstEndMonth = end.Month;
      best.DstEndDay = end.Day;
    }
  }
  best.WrongHours = static_cast<double>(std::max<std::int64_t>(bestWrong, 0)) / MsPerHour;
  return best;
}

namespace {

// Latin-1's letters from U+00C0 on, without their accents ("" keeps the
// character as it is).
constexpr const char* Latin1Folds[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y"};

// Latin Extended-A (U+0100 to U+017F) in runs of one base letter.
struct FoldRun {
  char32_t last;
  const char* fold;
};
constexpr FoldRun ExtendedFolds[] = {
    {0x105, "a"}, {0x10D, "c"}, {0x111, "d"}, {0x11B, "e"}, {0x123, "g"}, {0x127, "h"}, {0x131, "i"},
    {0x133, "ij"}, {0x135, "j"}, {0x138, "k"}, {0x142, "l"}, {0x14B, "n"}, {0x151, "o"}, {0x153, "oe"},
    {0x159, "r"}, {0x161, "s"}, {0x167, "t"}, {0x173, "u"}, {0x175, "w"}, {0x178, "y"}, {0x17E, "z"},
    {0x17F, "s"}};

// The next character of UTF-8 text, and its length; a byte that starts no
// whole character reads as NoChar, one byte long.
constexpr char32_t NoChar = 0xFFFFFFFF;
char32_t NextChar(std::string_view s, std::size_t i, std::size_t& length) {
  const auto b = static_cast<unsigned char>(s[i]);
  length = 1;
  const std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  if (extra == 0) return b < 0x80 ? b : NoChar;
  if (i + extra >= s.size()) return NoChar;
  char32_t c = b & (0x3Fu >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + k]);
    if ((next & 0xC0) != 0x80) return NoChar;
    c = (c << 6) | (next & 0x3Fu);
  }
  length = extra + 1;
  return c;
}

}  // namespace

std::string FoldForSearch(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t length = 1;
    const char32_t c = NextChar(utf8, i, length);
    const char* fold = nullptr;
    if (c == '_') {
      fold = " ";
    } else if (c == 0x2019) {
      fold = "'";
    } else if (c >= 0xC0 && c <= 0xFF) {
      fold = Latin1Folds[c - 0xC0];
    } else if (c >= 0x100 && c <= 0x17F) {
      for (const FoldRun& run : ExtendedFolds) {
        if (c <= run.last) {
          fold = run.fold;
          break;
        }
      }
    }
    if (fold && *fold) {
      out += fold;
    } else if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    } else {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string CityOfZone(std::string_view id) {
  const std::size_t slash = id.rfind('/');
  std::string city(slash == std::string_view::npos ? id : id.substr(slash + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

std::string ZoneLabel(const ZoneName& zone) {
  return zone.Country.empty() ? zone.City : zone.City + ", " + zone.Country;
}

std::string UtcOffsetText(int offsetSeconds) {
  if (offsetSeconds == 0) return "UTC";
  const int minutes = std::abs(offsetSeconds) / 60;
  std::string text = std::string("UTC") + (offsetSeconds < 0 ? "-" : "+") + std::to_string(minutes / 60);
  if (minutes % 60 != 0) text += (minutes % 60 < 10 ? ":0" : ":") + std::to_string(minutes % 60);
  return text;
}

std::vector<ZoneName> FindZones(const std::vector<ZoneName>& zones, std::string_view query) {
  const std::string q = FoldForSearch(query);
  const auto startsWord = [](const std::string& text, const std::string& part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '-' || text[at - 1] == '/') return true;
    }
    return false;
  };
  struct Found {
    int rank;
    std::string city;
    const ZoneName* zone;
  };
  std::vector<Found> found;
  for (const ZoneName& z : zones) {
    const std::string city = FoldForSearch(z.City), country = FoldForSearch(z.Country), id = FoldForSearch(z.Id);
    int rank = -1;
    if (q.empty() || city.rfind(q, 0) == 0) {
      rank = 0;
    } else if (startsWord(city, q)) {
      rank = 1;
    } else if (startsWord(country, q)) {
      rank = 2;
    } else if ((city + ", " + country).find(q) != std::string::npos || id.find(q) != std::string::npos) {
      rank = 3;
    }
    if (rank >= 0) found.push_back({rank, city + '\n' + country + '\n' + id, &z});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return std::tie(a.rank, a.city) < std::tie(b.rank, b.city); });
  std::vector<ZoneName> out;
  out.reserve(found.size());
  for (const Found& f : found) out.push_back(*f.zone);
  return out;
}

std::string ZoneLinkValue(int slot) { return "Zone" + std::to_string(slot); }

std::string EncodeZoneLink(const ZoneLink& link) { return link.Zone + '|' + link.Name; }

std::optional<ZoneLink> DecodeZoneLink(std::string_view data) {
  const std::size_t bar = data.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == data.size()) return std::nullopt;
  return ZoneLink{std::string(data.substr(0, bar)), std::string(data.substr(bar + 1))};
}

}  // namespace kel
