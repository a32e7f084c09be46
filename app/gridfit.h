#pragma once
// The world time grid's column widths and title row height, from what its
// texts need in the font and style it is drawn with.

#include <array>

#include "formparts.h"
#include "zonetime.h"

class QTableWidget;

namespace kel {

// The grid as it is drawn where every text fits: City, Day, Time, Dst.
inline constexpr std::array<int, GridColumns> ColumnWidths = {106, 29, 49, 23};
inline constexpr int TitleRowHeight = 17;
// What the City column keeps however much the others need: half of it.
inline constexpr int CityFloor = ColumnWidths[0] / 2;

struct GridFit {
  std::array<int, GridColumns> widths;  // each column's width with its grid line
  int headerHeight;                     // the title row's
};

// The widths and the title row's height that show every text whole: the
// ColumnWidths, except that a Day, Time or Dst column whose widest text (with
// the cell's margins) needs more grows by that much and the City column gives
// it up, down to CityFloor (or what the City column's own caption needs); the
// title row is as tall as its captions need, and never lower than
// TitleRowHeight.
GridFit FitGrid(const GridFit& needs);

// What the grid's texts need in its font and style: for each column the widest
// of its caption and the texts it can hold (the locale's day names; every
// minute of the day in both time formats; the marks), with the cell's
// margins; for the title row, its font's height with the header's margins.
// The City column's need is its caption's: names are the user's.
GridFit MeasureGrid(const QTableWidget& grid, const ZoneLocale& locale);

}  // namespace kel
