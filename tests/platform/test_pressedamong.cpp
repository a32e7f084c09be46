// Which window a press outside the program's windows landed on, under GNOME
// Shell on Wayland, where it lands on the program's own window over the
// screen and is found among the top-level windows by its place.
#include <gtest/gtest.h>

#include "x11.h"

namespace kel {
namespace {

TEST(PressedAmong, TheTopmostShownWindowOfAnotherProgramAtThePlaceCountsThePanelsAndTheBareDesktopApart) {
  // Top down: a panel along the top, the program's own window, a hidden
  // window, a window over the screen without a client (the window manager's),
  // another program's window above a larger one of a third.
  const TopLevel panel{{0, 0, 1024, 32}, true, false, 0x501, true};
  const TopLevel own{{751, 391, 265, 361}, true, true, 0x601, false};
  const TopLevel hidden{{0, 0, 1024, 768}, false, false, 0x701, false};
  const TopLevel guard{{0, 0, 1024, 768}, true, false, XCB_NONE, false};
  const TopLevel small{{100, 100, 200, 200}, true, false, 0x801, false};
  const TopLevel large{{50, 50, 600, 500}, true, false, 0x901, false};
  const std::vector<TopLevel> topDown{panel, own, hidden, guard, small, large};
  struct Case {
    QPoint at;
    std::optional<xcb_window_t> expected;
  };
  const Case cases[] = {
      {{200, 200}, 0x801},         // both programs' windows there: the upper one
      {{299, 299}, 0x801},         // its last pixel
      {{300, 300}, 0x901},         // just past it: the one beneath
      {{10, 10}, std::nullopt},    // the panel: not elsewhere
      {{900, 600}, XCB_NONE},      // where only the program's own lies (as seen beneath it)
      {{800, 700}, XCB_NONE},      // the bare desktop
      {{-1, 400}, XCB_NONE},       // off every window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    EXPECT_EQ(PressedAmong(topDown, c.at), c.expected);
  }
}

}  // namespace
}  // namespace kel
