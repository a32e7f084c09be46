/*
 * Checks moving a city one row up or down in the table, by comparing whole tables before and
 * after. Each case spells both tables as strings of letters, which Table expands into full
 * records. The parameterised test then asks MoveTarget for the destination, lets MoveCity carry
 * the move out, and expects both to name the same slot. A refused move returns the city's own slot
 * and leaves the table unchanged.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "cityorder.h"

namespace kel {
namespace {

// A table from one letter a slot, slot 1 first ("." an empty slot; slot 0
// is always the local zone "L"). Each city's fields come from its letter, so
// that a city keeps all of them wherever it goes.
TCityTable Table(const std::string& cities) {
  TCityTable t{};
  auto fill = [](TCityEntry& e, char c) {
    e.Name = std::string(1, c);
    e.OffsetHours = c - 'A';
    e.OffsetMinutes = c % 2 ? 30 : 0;
    e.DstMode = c % 3;
    // The remainder plus one keeps months in 1 to 12 and days in 1 to 28, valid in every month:
    // 'A' (65) starts in month 6 on day 10.
    e.DstStartMonth = c % 12 + 1;
    e.DstStartDay = c % 28 + 1;
    e.DstEndMonth = (c + 5) % 12 + 1;
    e.DstEndDay = (c + 9) % 28 + 1;
  };
  fill(t[0], 'L');
  for (std::size_t i = 0; i < cities.size(); ++i) {
    // Slot 0 is taken, so at most 32 letters fit; a skipped slot keeps its empty name.
    if (cities[i] != '.') fill(t[i + 1], cities[i]);
  }
  return t;
}

struct MoveCase {
  const char* what;
  std::string cities;
  // Counts slot 0 too: 3 lists only slots 1 and 2.
  int cityCount;
  int slot;
  Move move;
  int to;              // the slot the city is in afterwards
  std::string result;  // the table afterwards
};

class CityOrder : public testing::TestWithParam<MoveCase> {};

TEST_P(CityOrder, MovesOnlyOntoANamedListedNeighbour) {
  const MoveCase& c = GetParam();
  TCityTable table = Table(c.cities);
  // Asked first, while the table still has its old order.
  EXPECT_EQ(MoveTarget(table, c.cityCount, c.slot, c.move), c.to);
  EXPECT_EQ(MoveCity(table, c.cityCount, c.slot, c.move), c.to);
  EXPECT_EQ(table, Table(c.result));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CityOrder,
    testing::Values(MoveCase{"down", "ABCD", 33, 1, Move::Down, 2, "BACD"},
                    MoveCase{"up", "ABCD", 33, 3, Move::Up, 2, "ACBD"},
                    MoveCase{"first row up: the local zone stays", "ABCD", 33, 1, Move::Up, 1, "ABCD"},
                    MoveCase{"last named down, empty rows after it", "ABCD", 33, 4, Move::Down, 4, "ABCD"},
                    MoveCase{"an empty row does not move up", "AB.C", 33, 3, Move::Up, 3, "AB.C"},
                    MoveCase{"an empty row does not move down", "AB.C", 33, 3, Move::Down, 3, "AB.C"},
                    MoveCase{"no move into an empty row", "AB.C", 33, 2, Move::Down, 2, "AB.C"},
                    MoveCase{"no move past an empty row", "AB.C", 33, 4, Move::Up, 4, "AB.C"},
                    MoveCase{"short table: the last listed row stays", "ABCD", 3, 2, Move::Down, 2, "ABCD"},
                    MoveCase{"short table: an unlisted row stays", "ABCD", 3, 3, Move::Up, 3, "ABCD"},
                    MoveCase{"short table: within it", "ABCD", 3, 2, Move::Up, 1, "BACD"},
                    MoveCase{"nothing listed", "ABCD", 1, 1, Move::Down, 1, "ABCD"},
                    MoveCase{"full table: slot 32 down stays", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", 33, 32,
                             Move::Down, 32, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef"},
                    MoveCase{"full table: into slot 32", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdef", 33, 31, Move::Down,
                             32, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdfe"}),
    [](const testing::TestParamInfo<MoveCase>& param) {
      // Test names may hold only letters, digits and underscores, and must stay unique after the
      // replacement.
      std::string name = param.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace kel
