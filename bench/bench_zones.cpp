// What following zones costs each second, beside the table's own rules: one
// refresh of 32 named slots, and the one reading of the clock each tick.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include "benchtable.h"
#include "systemtime.h"
#include "zonedata.h"
#include "zones.h"

namespace {

constexpr const char* Zones[] = {
    "Australia/Sydney", "Europe/Rome",      "Europe/London",     "America/New_York",   "Asia/Kolkata",
    "Asia/Kathmandu",   "Australia/Lord_Howe", "Africa/Casablanca", "Europe/Berlin",   "America/Sao_Paulo",
    "Asia/Tokyo",       "Pacific/Chatham",  "America/St_Johns",  "Europe/Dublin",      "Asia/Tehran",
    "America/Los_Angeles", "America/Chicago", "Pacific/Auckland", "Asia/Shanghai",     "Asia/Dubai",
    "Europe/Moscow",    "Africa/Cairo",     "America/Santiago",  "Australia/Adelaide", "Asia/Singapore",
    "Europe/Paris",     "America/Denver",   "Pacific/Honolulu",  "Asia/Jerusalem",     "America/Havana",
    "Europe/Helsinki",  "Asia/Karachi"};

// A refresh a second over the table's rules alone.
void BM_RefreshTableRules(benchmark::State& state) {
  const kel::TCityTable table = BenchTable();
  const kel::ZoneLocale locale = kel::EnglishLocale();
  kel::RefreshResult result;
  kel::Moment now = kel::MomentAt(kel::EncodeDateTime(2027, 3, 28, 0, 0), 3600);
  kel::SlotZones none;
  for (auto _ : state) {
    kel::ComputeRefresh(table, kel::SlotCount, now, none, kel::Format24, locale, result);
    benchmark::DoNotOptimize(result);
    now.Local += 1.0 / 86400, now.UtcMs += 1000;
  }
}
BENCHMARK(BM_RefreshTableRules);

// The same with slot 0 on the machine's zone and every city following a zone
// of the machine's data, across Europe's spring change.
void BM_RefreshFollowingZones(benchmark::State& state) {
  const kel::TCityTable table = BenchTable();
  const kel::ZoneLocale locale = kel::EnglishLocale();
  const kel::SystemZones data;
  kel::SlotZones zones(&data);
  zones.Follow(0, kel::MachineZoneId);
  for (int s = 1; s < kel::SlotCount; ++s) zones.Follow(s, Zones[s - 1]);
  kel::RefreshResult result;
  kel::Moment now = kel::MomentAt(kel::EncodeDateTime(2027, 3, 28, 0, 0), 3600);
  for (auto _ : state) {
    kel::ComputeRefresh(table, kel::SlotCount, now, zones, kel::Format24, locale, result);
    benchmark::DoNotOptimize(result);
    now.Local += 1.0 / 86400, now.UtcMs += 1000;
  }
  state.counters["lookups"] = static_cast<double>(zones.Lookups());
}
BENCHMARK(BM_RefreshFollowingZones);

// The clock read as each tick reads it, before zones (the local time alone)
// and now (the instant and its local time).
void BM_ClockLocalOnly(benchmark::State& state) {
  for (auto _ : state) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    benchmark::DoNotOptimize(
        kel::EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()));
  }
}
BENCHMARK(BM_ClockLocalOnly);

void BM_ClockMoment(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kel::LocalNow());
}
BENCHMARK(BM_ClockMoment);

}  // namespace

BENCHMARK_MAIN();
