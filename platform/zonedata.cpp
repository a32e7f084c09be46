#include "zonedata.h"

#include <QDateTime>
#include <QLocale>

namespace kel {
namespace {

QDateTime Utc(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// Zones under their current names and the older ones some zone data still
// uses (Windows' list has Asia/Calcutta, not Asia/Kolkata): the program knows
// them by the current name everywhere, so a link made on one system holds on
// the other.
constexpr std::pair<const char*, const char*> Renamed[] = {
    {"Asia/Kolkata", "Asia/Calcutta"},
    {"Asia/Kathmandu", "Asia/Katmandu"},
    {"Asia/Yangon", "Asia/Rangoon"},
    {"Asia/Ho_Chi_Minh", "Asia/Saigon"},
    {"America/Nuuk", "America/Godthab"},
    {"Europe/Kyiv", "Europe/Kiev"},
    {"Atlantic/Faroe", "Atlantic/Faeroe"},
    {"Pacific/Chuuk", "Pacific/Truk"},
    {"Pacific/Pohnpei", "Pacific/Ponape"},
    {"Pacific/Kanton", "Pacific/Enderbury"},
    {"America/Argentina/Buenos_Aires", "America/Buenos_Aires"},
    {"America/Argentina/Catamarca", "America/Catamarca"},
    {"America/Argentina/Cordoba", "America/Cordoba"},
    {"America/Argentina/Jujuy", "America/Jujuy"},
    {"America/Argentina/Mendoza", "America/Mendoza"},
    {"America/Indiana/Indianapolis", "America/Indianapolis"},
    {"America/Kentucky/Louisville", "America/Louisville"},
};

bool Available(const QByteArray& id) { return QTimeZone::isTimeZoneIdAvailable(id); }

std::string CountryOf(const QTimeZone& zone) {
  const QLocale::Territory territory = zone.territory();
  return territory == QLocale::AnyTerritory ? std::string() : QLocale::territoryToString(territory).toStdString();
}

// The name the machine's data has for a zone.
QByteArray DataName(const std::string& id) {
  const QByteArray name = QByteArray::fromStdString(id);
  if (Available(name)) return name;
  for (const auto& [current, older] : Renamed) {
    if (id == current && Available(older)) return older;
  }
  return name;
}

// The current name of a zone the data has.
std::string CurrentName(const QByteArray& id) {
  for (const auto& [current, older] : Renamed) {
    if (id == older && !Available(current)) return current;
  }
  return id.toStdString();
}

}  // namespace

SystemZones::SystemZones(std::function<std::string()> machineZone) : machineZone_(std::move(machineZone)) {}

std::string SystemZones::MachineZone() const {
  return machineZone_ ? machineZone_() : CurrentName(QTimeZone::systemTimeZoneId());
}

const QTimeZone& SystemZones::Zone(const std::string& id) const {
  auto found = zones_.find(id);
  if (found == zones_.end()) found = zones_.emplace(id, QTimeZone(DataName(id))).first;
  return found->second;
}

// The zones read stay only while a search may ask for them again; a
// following slot keeps its own period meanwhile and reads its zone anew once
// the period ends.
void SystemZones::LetGo() const {
  zones_ = {};
  names_ = {};
}

bool SystemZones::Knows(const std::string& id) const {
  return !id.empty() && Available(DataName(id)) && Zone(id).isValid();
}

// The list is read once, when it is first asked for: it means reading every
// zone of the data.
const std::vector<ZoneName>& SystemZones::Zones() const {
  if (names_.empty()) {
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
      const QTimeZone zone(id);
      if (!zone.isValid()) continue;
      const std::string current = CurrentName(id);
      names_.push_back({current, CityOfZone(current), CountryOf(zone)});
    }
  }
  return names_;
}

ZoneName SystemZones::Named(const std::string& id) const { return {id, CityOfZone(id), CountryOf(Zone(id))}; }

// The zone data marks daylight saving as an hour added to standard time;
// where it keeps a negative one instead (Irish winter time, Moroccan
// Ramadan time), the clocks' summer time is the stretch beside it at the
// higher offset, and that is what is marked.
ZonePeriod SystemZones::PeriodAt(const std::string& id, std::int64_t utcMs) const {
  const QTimeZone& zone = Zone(id);
  const QDateTime at = Utc(utcMs);
  QTimeZone::OffsetData here = zone.offsetData(at);
  if (!here.atUtc.isValid()) {
    // Windows' zones without daylight saving have no such data: their offset
    // is asked for alone.
    here.offsetFromUtc = zone.offsetFromUtc(at);
    here.daylightTimeOffset = zone.daylightTimeOffset(at);
  }
  ZonePeriod p;
  p.OffsetSeconds = here.offsetFromUtc;
  p.Dst = here.daylightTimeOffset > 0;
  if (!zone.hasTransitions()) return p;
  const QTimeZone::OffsetData previous = zone.previousTransition(at.addMSecs(1));
  const QTimeZone::OffsetData next = zone.nextTransition(at);
  bool besideNegative = next.atUtc.isValid() && next.daylightTimeOffset < 0 && next.offsetFromUtc < p.OffsetSeconds;
  if (previous.atUtc.isValid()) {
    p.StartMs = previous.atUtc.toMSecsSinceEpoch();
    const QTimeZone::OffsetData before = zone.offsetData(previous.atUtc.addMSecs(-1));
    besideNegative = besideNegative || (before.daylightTimeOffset < 0 && before.offsetFromUtc < p.OffsetSeconds);
  }
  if (next.atUtc.isValid()) p.EndMs = next.atUtc.toMSecsSinceEpoch();
  if (here.daylightTimeOffset <= 0) p.Dst = here.daylightTimeOffset == 0 && besideNegative;
  // A period must hold its instant, whatever the data says.
  if (!p.Contains(utcMs)) {
    p.StartMs = utcMs;
    p.EndMs = utcMs + 1;
  }
  return p;
}

}  // namespace kel
