// One full refresh of 32 named slots with formatting, as the window does every second.
#include <benchmark/benchmark.h>

#include "benchtable.h"
#include "zonetime.h"

namespace {

// Builds the table and locale once, outside the timed loop, so that the measured passes hold
// little but ComputeRefresh.
void BM_RefreshAllSlots(benchmark::State& state) {
  const kel::TCityTable table = BenchTable();
  const kel::ZoneLocale locale = kel::EnglishLocale();
  kel::RefreshResult result;
  kel::TDateTime now = kel::EncodeDateTime(2026, 12, 22, 9, 0);
  bool twelve = false;
  for (auto _ : state) {
    kel::ComputeRefresh(table, kel::SlotCount, now, twelve ? kel::Format12 : kel::Format24, locale,
                        result);
    benchmark::DoNotOptimize(result);
    // A day is 1.0, so this adds one second: 9:00:00 becomes 9:00:01.
    now += 1.0 / 86400;
    twelve = !twelve;
  }
  // Rate inverted gives time per slot: 1,000 passes in 3.2 ms make 32,000 slots, 100 ns each.
  state.counters["ns_per_slot"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 32, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RefreshAllSlots);

}  // namespace

BENCHMARK_MAIN();
