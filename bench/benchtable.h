#pragma once
// The table the refresh benchmarks work on: 33 named slots with offsets
// across the world and every daylight-saving mode.
#include <string>

#include "cityentry.h"

inline kel::TCityTable BenchTable() {
  kel::TCityTable table{};
  for (int s = 0; s < kel::SlotCount; ++s) {
    auto& slot = table[static_cast<std::size_t>(s)];
    slot.Name = "City " + std::to_string(s);
    slot.OffsetHours = s % 25 - 12;
    slot.OffsetMinutes = (s % 3 - 1) * 30;
    slot.DstMode = s % 3;
    slot.DstStartMonth = 10, slot.DstStartDay = 27, slot.DstEndMonth = 3, slot.DstEndDay = 30;
  }
  return table;
}
