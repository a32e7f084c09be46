// A place a StatusNotifier host gives for the menu, moved onto a screen.
#include <gtest/gtest.h>

#include <climits>

#include "chosen.h"

namespace kel {
namespace {

TEST(OntoScreens, APlaceOffEveryScreenGoesToTheNearestEdgeOfTheNearestScreen) {
  // Two monitors side by side, the right one shorter and lower.
  const QList<QRect> screens{{0, 0, 1024, 768}, {1024, 100, 800, 600}};
  struct Case {
    QPoint at, expected;
  };
  const Case cases[] = {
      {{300, 200}, {300, 200}},                // on a screen: unchanged
      {{1500, 650}, {1500, 650}},              // on the other one
      {{INT_MIN, INT_MAX}, {0, 767}},          // far off: the nearest corner
      {{INT_MAX, INT_MIN}, {1823, 100}},
      {{1500, 20}, {1500, 100}},               // above the lower screen, beside the taller one
      {{1100, 760}, {1100, 699}},              // below the shorter screen: its edge is nearer than the other side
      {{5000, 5000}, {1823, 699}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
    EXPECT_EQ(OntoScreens(c.at, screens), c.expected);
  }
}

}  // namespace
}  // namespace kel
