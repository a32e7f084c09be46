#pragma once

#include <cstdint>

namespace kel {

// A second press of the left button soon after the first is a double-click;
// the press after a double-click starts counting again (three quick presses
// are one double-click). Times are the X server's, in milliseconds.
class LeftPresses {
 public:
  // Whether this press makes a double-click.
  bool Press(std::uint32_t time, std::uint32_t doubleClickInterval) {
    const bool twice = last_ != 0 && !afterDouble_ && time - last_ < doubleClickInterval;
    last_ = time;
    afterDouble_ = twice;
    return twice;
  }

 private:
  std::uint32_t last_ = 0;
  bool afterDouble_ = false;
};

}  // namespace kel
