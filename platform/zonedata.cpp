#include "zonedata.h"

#include <QDateTime>
#include <QLocale>

namespace kel {
namespace {

QDateTime Utc(std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

}  // namespace

SystemZones::SystemZones(std::function<std::string()> machineZone) : machineZone_(std::move(machineZone)) {}

std::string SystemZones::MachineZone() const {
  return machineZone_ ? machineZone_() : QTimeZone::systemTimeZoneId().toStdString();
}

const QTimeZone& SystemZones::Zone(const std::string& id) const {
  auto found = zones_.find(id);
  if (found == zones_.end()) found = zones_.emplace(id, QTimeZone(QByteArray::fromStdString(id))).first;
  return found->second;
}

bool SystemZones::Knows(const std::string& id) const {
  return !id.empty() && QTimeZone::isTimeZoneIdAvailable(QByteArray::fromStdString(id)) && Zone(id).isValid();
}

// The list is read once, when it is first asked for: it means reading every
// zone of the data.
std::vector<ZoneName> SystemZones::Zones() const {
  if (names_.empty()) {
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
      const QTimeZone zone(id);
      if (!zone.isValid()) continue;
      const QLocale::Territory territory = zone.territory();
      names_.push_back({id.toStdString(), CityOfZone(id.toStdString()),
                        territory == QLocale::AnyTerritory ? std::string()
                                                           : QLocale::territoryToString(territory).toStdString()});
    }
  }
  return names_;
}

// The zone data marks daylight saving as an hour added to standard time;
// where it keeps a negative one instead (Irish winter time, Moroccan
// Ramadan time), the clocks' summer time is the stretch beside it at the
// higher offset, and that is what is marked.
ZonePeriod SystemZones::PeriodAt(const std::string& id, std::int64_t utcMs) const {
  const QTimeZone& zone = Zone(id);
  const QDateTime at = Utc(utcMs);
  const QTimeZone::OffsetData here = zone.offsetData(at);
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
