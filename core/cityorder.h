#pragma once
// The user's order of the cities: a city moves one row up or down the grid by
// trading slots with its neighbour.

#include "cityentry.h"

namespace kel {

enum class Move { Up = -1, Down = 1 };

// The slot the city in SLOT trades places with when it moves, or SLOT itself
// when it stays: only a listed city with a name moves, and only onto another
// listed city with a name, so that the empty rows keep their places at the
// end and the local zone (slot 0) is never reached.
int MoveTarget(const TCityTable& table, int cityCount, int slot, Move move);

// Moves the city in SLOT as MoveTarget says; the slot it is in afterwards.
int MoveCity(TCityTable& table, int cityCount, int slot, Move move);

}  // namespace kel
