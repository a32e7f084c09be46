// One full refresh of 32 named slots with formatting, as the window does every second.
#include <benchmark/benchmark.h>

#include "zonetime.h"

namespace {

void BM_RefreshAllSlots(benchmark::State& state) {
  kel::TCityTable table{};
  for (int s = 0; s < kel::SlotCount; ++s) {
    auto& slot = table[static_cast<std::size_t>(s)];
    slot.Name = "City " + std::to_string(s);
    // Slots differ so the refresh meets varied input: hours run from -12 to 12, minutes are -30, 0
    // or 30. Slot 5 gets -7 hours, 30 minutes and DstMode 2.
    slot.OffsetHours = s % 25 - 12;
    slot.OffsetMinutes = (s % 3 - 1) * 30;
    slot.DstMode = s % 3;
    slot.DstStartMonth = 10, slot.DstStartDay = 27, slot.DstEndMonth = 3, slot.DstEndDay = 30;
  }
  const kel::ZoneLocale locale = kel::EnglishLocale();
  kel::RefreshResult result;
  kel::TDateTime now = kel::EncodeDateTime(2026, 12, 22, 9, 0);
  bool twelve = false;
  for (auto _ : state) {
    kel::ComputeRefresh(table, kel::SlotCount, now, twelve ? kel::Format12 : kel::Format24, locale,
                        result);
    benchmark::DoNotOptimize(result);
    // Times count in days, so this adds one second. With the format flipping as well, no pass
    // repeats the input of the one before.
    now += 1.0 / 86400;
    twelve = !twelve;
  }
  // Inverting the rate turns slots per second into time per slot.
  state.counters["ns_per_slot"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 32, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RefreshAllSlots);

}  // namespace

BENCHMARK_MAIN();
