#pragma once

#include <QTimeZone>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "zones.h"

namespace kel {

// The machine's zone data as Qt reads it: the tz database on Linux, the
// system's zones on Windows.
class SystemZones : public ZoneSource {
 public:
  // MACHINEZONE tells which zone the machine is set to; by default the
  // system's.
  explicit SystemZones(std::function<std::string()> machineZone = {});

  const std::vector<ZoneName>& Zones() const override;
  bool Knows(const std::string& id) const override;
  ZoneName Named(const std::string& id) const override;
  ZonePeriod PeriodAt(const std::string& id, std::int64_t utcMs) const override;
  std::string MachineZone() const override;
  void LetGo() const override;

 private:
  const QTimeZone& Zone(const std::string& id) const;

  std::function<std::string()> machineZone_;
  mutable std::unordered_map<std::string, QTimeZone> zones_;  // each read once
  mutable std::vector<ZoneName> names_;
};

}  // namespace kel
