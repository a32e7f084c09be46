#include "gridfit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>

namespace kel {

GridFit FitGrid(const GridFit& needs) {
  GridFit fit{ColumnWidths, std::max(TitleRowHeight, needs.headerHeight)};
  int grown = 0;
  for (int c = 1; c < GridColumns; ++c) {
    int& width = fit.widths[static_cast<std::size_t>(c)];
    const int need = needs.widths[static_cast<std::size_t>(c)];
    if (need > width) {
      grown += need - width;
      width = need;
    }
  }
  fit.widths[0] = std::max({ColumnWidths[0] - grown, CityFloor, needs.widths[0]});
  return fit;
}

GridFit MeasureGrid(const QTableWidget& grid, const ZoneLocale& locale) {
  const QStyle* style = grid.style();
  const QHeaderView* header = grid.horizontalHeader();
  // A cell's text is drawn inside the focus frame's margin and a pixel more on
  // each side, and the grid line takes a pixel of the column; a caption sits
  // within the header's margin on each side.
  const int cellMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + (grid.showGrid() ? 1 : 0);
  const int headerMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const QFontMetrics cell(grid.font());
  const QFontMetrics caption(header->font());

  GridFit needs{};
  for (int c = 0; c < GridColumns; ++c) {
    const QTableWidgetItem* item = grid.horizontalHeaderItem(c);
    if (item) needs.widths[static_cast<std::size_t>(c)] = caption.horizontalAdvance(item->text()) + 2 * headerMargin;
  }
  auto holds = [&](int column, const std::string& text) {
    int& need = needs.widths[static_cast<std::size_t>(column)];
    need = std::max(need, cell.horizontalAdvance(QString::fromStdString(text)) + cellMargins);
  };
  for (const std::string& day : locale.ShortDayNames) holds(1, day);
  for (const char* format : {Format24, Format12}) {
    for (int minute = 0; minute < 24 * 60; ++minute) {
      holds(2, FormatDateTime(format, EncodeDateTime(2000, 1, 1, minute / 60, minute % 60), locale));
    }
  }
  for (const char* mark : {"*", " "}) holds(3, mark);
  needs.headerHeight = caption.height() + 2 * headerMargin;
  return needs;
}

}  // namespace kel
