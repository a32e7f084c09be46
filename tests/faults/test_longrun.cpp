// A day of one-second refreshes through the refresh path, with a simulated
// clock: the minute shown is checked at every tick against an independent
// computation, across a change of day, month, year and DST date.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "fakes.h"
#include "tablefile.h"

// GCC says so with a macro, clang with a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define KEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEL_ADDRESS_SANITIZER 1
#endif
#endif

namespace kel::test {
namespace {

long ResidentKb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE) / 1024;
}

struct City {
  const char* name;
  int hours, minutes, mode, startMonth, startDay, endMonth, endDay;
};

constexpr City Cities[] = {
    {"UTC", 0, 0, 0, 1, 1, 1, 1},
    {"Kolkata", 5, 30, 0, 1, 1, 1, 1},
    {"Marquesas", -9, -30, 0, 1, 1, 1, 1},
    {"North", -5, 0, 2, 1, 1, 3, 1},      // DST starts with the new year
    {"South", 10, 0, 2, 10, 27, 1, 1},    // DST ends with the new year
    {"Always", 3, 0, 1, 1, 1, 1, 1},
};

// The expected day and 24-hour time of a city, by calendar arithmetic of its own.
std::pair<std::string, std::string> Expected(const City& c, std::chrono::sys_seconds utc) {
  using namespace std::chrono;
  auto standard = utc + hours(c.hours) + minutes(c.minutes);
  const year_month_day date{floor<days>(standard)};
  const int f = static_cast<int>(unsigned(date.month())) * 100 + static_cast<int>(unsigned(date.day()));
  const int s = c.startMonth * 100 + c.startDay, e = c.endMonth * 100 + c.endDay;
  const bool dst = c.mode == 1 || (c.mode == 2 && (s < e ? (s <= f && f < e) : s > e && (f >= s || f < e)));
  const auto shown = standard + hours(dst ? 1 : 0);
  const auto day = floor<days>(shown);
  const hh_mm_ss clock{floor<minutes>(shown - day)};
  static const char* const names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  char time[8];
  std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()));
  return {names[weekday{day}.c_encoding()], time};
}

using LongRun = AppTest;

TEST_F(LongRun, DayOfRefreshes) {
  TCityTable table = DefaultTable();
  table[0].OffsetHours = 0;  // local time is UTC here
  for (std::size_t i = 0; i < std::size(Cities); ++i) {
    TCityEntry& e = table[i + 1];
    const City& c = Cities[i];
    e.Name = c.name;
    e.OffsetHours = c.hours, e.OffsetMinutes = c.minutes, e.DstMode = c.mode;
    e.DstStartMonth = c.startMonth, e.DstStartDay = c.startDay, e.DstEndMonth = c.endMonth, e.DstEndDay = c.endDay;
  }
  SaveTable(table, "Kelvorane.tab");

  using namespace std::chrono;
  const sys_seconds first = sys_days{2026y / December / 31} + 12h;
  const TDateTime base = EncodeDateTime(2026, 12, 31, 12, 0, 0);
  now = base;
  TForm1& f = Start();
  f.SlideIn();

  constexpr int Day = 86'400;
  long residentAfterWarmUp = 0;
  int mismatches = 0;
  for (int s = 0; s <= Day; ++s) {
    now = base + s / 86'400.0;
    QMetaObject::invokeMethod(&f.Timer(), "timeout", Qt::DirectConnection);
    for (std::size_t i = 0; i < std::size(Cities); ++i) {
      const auto [day, time] = Expected(Cities[i], first + seconds(s));
      const int row = static_cast<int>(i) + 1;
      if (f.Cell(1, row).toStdString() != day || f.Cell(2, row).toStdString() != time) {
        if (++mismatches <= 5) {
          ADD_FAILURE() << Cities[i].name << " at +" << s << " s shows " << f.Cell(1, row).toStdString() << " "
                        << f.Cell(2, row).toStdString() << ", expected " << day << " " << time;
        }
      }
    }
    if (s == 600) residentAfterWarmUp = ResidentKb();
  }
  const long residentAtEnd = ResidentKb();
  EXPECT_EQ(mismatches, 0);
  std::cout << "resident memory after 10 minutes: " << residentAfterWarmUp << " kB, after a day: " << residentAtEnd
            << " kB\n";
  RecordProperty("resident_kb_after_10_minutes", std::to_string(residentAfterWarmUp));
  RecordProperty("resident_kb_after_a_day", std::to_string(residentAtEnd));
#if defined(KEL_ADDRESS_SANITIZER)
  // AddressSanitizer holds freed memory back in quarantine, so the resident
  // figure grows here whatever the program does; it checks for leaks itself.
#else
  // Flat: a leak of even 16 bytes per refresh would add well over a megabyte.
  EXPECT_LT(residentAtEnd - residentAfterWarmUp, 1024);
#endif
}

}  // namespace
}  // namespace kel::test
