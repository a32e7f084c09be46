#pragma once
// What the main window's parts (Main.cpp, sliding.cpp, grid.cpp, editor.cpp)
// share inside the program.

#include <QSize>
#include <QString>
#include <QVariant>
#include <array>

#include "Main.h"
#include "codepage.h"

namespace kel {

inline constexpr QSize FormSize(265, 361);  // fixed: the resting place comes from it
inline constexpr int GridColumns = 4;
inline constexpr int GridRows = SlotCount;  // with the title row

inline QString NameText(const TCityEntry& slot) { return QString::fromStdString(Cp1252ToUtf8(slot.Name)); }

// What start-up writes into the grid and the 12/24 choice while the controls
// do not exist yet.
struct TForm1::Unbuilt {
  std::array<std::array<QString, GridColumns>, GridRows> cells;
  std::array<QVariant, GridRows> markReading;
  bool hour24 = true;  // "24hr" is checked at first
};

}  // namespace kel
