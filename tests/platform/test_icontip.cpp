// When the tray icon's tip comes, as the pointer and the buttons act on the
// icon and the program's window shows or not.
#include <gtest/gtest.h>

#include <string>

#include "icontip.h"

namespace kel {
namespace {

// A run of what happens, one letter each: E the pointer enters the icon, L it
// leaves, P a press on the icon, D the delay is over with no window of the
// program shown, W the delay is over with one shown.
struct Case {
  const char* what;
  std::string events;
  std::string tips;  // for each D or W: '1' the tip shows, '0' it does not
};

std::string TipsOf(const std::string& events) {
  IconTipRule rule;
  bool delayRunning = false;
  std::string tips;
  for (const char e : events) {
    switch (e) {
      case 'E': delayRunning = rule.Entered(); break;
      case 'L': rule.Left(); delayRunning = false; break;
      case 'P': rule.Pressed(); delayRunning = false; break;
      case 'D':
      case 'W':
        // A delay that was never started (or was stopped) is not over.
        tips += delayRunning && rule.DelayOver(e == 'W') ? '1' : '0';
        delayRunning = false;
        break;
      default: ADD_FAILURE() << "no such event: " << e;
    }
  }
  return tips;
}

TEST(IconTip, ComesOnlyAfterARestUndisturbedAndWithNoWindowShown) {
  const Case cases[] = {
      {"the pointer rests on the icon", "ED", "1"},
      {"it rests there again after it left", "EDLED", "11"},
      {"it left before the delay was over", "ELD", "0"},
      {"a press before the delay was over", "EPD", "0"},
      // The window's slide moves the pointer off the icon and back.
      {"the window shown by the press is over by then", "EPLEW", "0"},
      {"the pointer came back after a press, without leaving", "EPED", "0"},
      {"it left after the press and came back, nothing shown", "EPLED", "1"},
      {"a window of the program shows when the delay is over", "EW", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TipsOf(c.events), c.tips) << c.what << " (" << c.events << ")";
  }
}

}  // namespace
}  // namespace kel
