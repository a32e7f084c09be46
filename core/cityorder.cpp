/*
 * Reorders the city table by swapping whole entries between neighbouring slots; the bounds and
 * name checks sit in one lookup, which the swap relies on.
 */
#include "cityorder.h"

#include <utility>

#include "zonetime.h"

namespace kel {

int MoveTarget(const TCityTable& table, int cityCount, int slot, Move move) {
  const int last = LastListedSlot(cityCount);
  auto named = [&](int s) { return s >= 1 && s <= last && !table[static_cast<std::size_t>(s)].Name.empty(); };
  const int target = slot + static_cast<int>(move);
  return named(slot) && named(target) ? target : slot;
}

int MoveCity(TCityTable& table, int cityCount, int slot, Move move) {
  const int target = MoveTarget(table, cityCount, slot, move);
  // Equal slots mean a refused move, so an out-of-range slot is never used as an index.
  if (target != slot) std::swap(table[static_cast<std::size_t>(slot)], table[static_cast<std::size_t>(target)]);
  return target;
}

}  // namespace kel
