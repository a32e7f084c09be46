// What the icon's presses and menu entries become on the wire: the XEmbed
// icon's double-clicks and DBusMenu's labels.
#include <gtest/gtest.h>

#include "clicks.h"
#include "menuobject.h"

namespace kel {
namespace {

TEST(LeftPresses, ASecondQuickPressIsADoubleClickAndTheThirdStartsAgain) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> times;
    std::vector<bool> doubles;
  } cases[] = {
      {"two quick presses", {1000, 1200}, {false, true}},
      {"three quick presses: one double-click", {1000, 1200, 1400}, {false, true, false}},
      {"four quick presses: two", {1000, 1200, 1400, 1600}, {false, true, false, true}},
      {"too slow", {1000, 1400}, {false, false}},
      {"slow, then quick", {1000, 1500, 1700}, {false, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh for each case, as it remembers earlier presses.
    LeftPresses presses;
    std::vector<bool> got;
    // A gap of 400 is already too long, one of 200 is not. A late press still starts a pair, so
    // 1500 then 1700 is a double-click.
    for (std::uint32_t t : c.times) got.push_back(presses.Press(t, 400));
    EXPECT_EQ(got, c.doubles);
  }
}

TEST(MenuLabel, AccessKeysAreMarkedTheDBusMenuWay) {
  // DBusMenu marks an access key with an underscore, so a real one is doubled. In A&&&B the first
  // two make a plain & and the third marks B; a last & has nothing to mark and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"&Exit...", "_Exit..."},     {"Readme.txt", "Readme.txt"}, {"Save && Quit", "Save & Quit"},
      {"snake_case", "snake__case"}, {"A&&&B", "A&_B"},            {"end&", "end&"},
  };
  for (auto [qt, dbus] : cases) EXPECT_EQ(MenuLabel(qt).toStdString(), dbus) << qt;
}

}  // namespace
}  // namespace kel
