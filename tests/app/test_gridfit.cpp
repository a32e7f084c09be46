// The grid's column widths and title row: every day name, time and caption
// whole, in the locale, font and style the tests run with.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QLocale>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>

#include "fakes.h"
#include "gridfit.h"
#include "resources.h"
#include "systemtime.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

using Widths = std::array<int, GridColumns>;

TEST(FitGrid, WidthsFromWhatTheTextsNeed) {
  struct Case {
    const char* what;
    GridFit needs, fit;
  } cases[] = {
      {"texts that fit keep the widths", {{24, 29, 41, 23}, 17}, {{106, 29, 49, 23}, 17}},
      {"a small need does not shrink a column", {{10, 10, 10, 10}, 5}, {{106, 29, 49, 23}, 17}},
      {"a longer day name takes from City", {{23, 44, 49, 23}, 16}, {{91, 44, 49, 23}, 17}},
      {"every column that needs more grows", {{23, 35, 53, 25}, 16}, {{94, 35, 53, 25}, 17}},
      {"City keeps half its width", {{23, 120, 49, 23}, 16}, {{53, 120, 49, 23}, 17}},
      {"and what its caption needs", {{70, 120, 49, 23}, 16}, {{70, 120, 49, 23}, 17}},
      {"a tall font makes a tall title row", {{24, 29, 49, 23}, 28}, {{106, 29, 49, 23}, 28}},
  };
  for (const Case& c : cases) {
    const GridFit fit = FitGrid(c.needs);
    EXPECT_EQ(fit.widths, c.fit.widths) << c.what;
    EXPECT_EQ(fit.headerHeight, c.fit.headerHeight) << c.what;
  }
}

// The room a cell's text has: its column less the grid line and the margins
// inside the focus frame.
int CellMargins(const QTableWidget& grid) {
  return 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 1;
}

// Rows of pixels that a caption's text inks in the header as it is drawn now:
// the header painted with the caption and without it.
int CaptionInkRows(QTableWidget& grid, int column) {
  QTableWidgetItem* item = grid.horizontalHeaderItem(column);
  const QString text = item->text();
  const QImage with = grid.horizontalHeader()->grab().toImage();
  item->setText("");
  const QImage without = grid.horizontalHeader()->grab().toImage();
  item->setText(text);
  int rows = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (with.pixel(x, y) != without.pixel(x, y)) {
        ++rows;
        break;
      }
    }
  }
  return rows;
}

// A grid as the window has it: the window's font at POINTS, the titles.
struct BareGrid {
  explicit BareGrid(int points) {
    InitResources();
    QFont font("MS Sans Serif");
    font.setPointSize(points);
    window.setFont(font);
    window.resize(265, 361);
    grid.setGeometry(16, 142, 233, 174);
    grid.verticalHeader()->hide();
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const char* titles[] = {"City", "Day", "Time", "Dst"};
    for (int c = 0; c < GridColumns; ++c) grid.setHorizontalHeaderItem(c, new QTableWidgetItem(titles[c]));
  }
  GridFit Fit(const ZoneLocale& locale) {
    const GridFit fit = FitGrid(MeasureGrid(grid, locale));
    for (int c = 0; c < GridColumns; ++c) grid.setColumnWidth(c, fit.widths[static_cast<std::size_t>(c)]);
    grid.horizontalHeader()->setFixedHeight(fit.headerHeight);
    return fit;
  }
  QWidget window;
  QTableWidget grid{32, GridColumns, &window};
};

// The day names, the times in both formats and the captions of each locale,
// measured in the window's font, show whole in the widths chosen; English day
// names keep the Day column as it is.
TEST(FitGrid, LocalesTextsShowWhole) {
  BareGrid bare(8);
  const QFontMetrics cell(bare.grid.font());
  const int margins = CellMargins(bare.grid);
  const int headerMargin = bare.grid.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, bare.grid.horizontalHeader());
  for (const char* name : {"en_US", "he_IL", "ar_EG", "fi_FI", "fa_IR"}) {
    const ZoneLocale locale = ZoneLocaleOf(QLocale(name));
    const GridFit fit = bare.Fit(locale);
    const auto width = [&](int c) { return fit.widths[static_cast<std::size_t>(c)]; };
    for (const std::string& day : locale.ShortDayNames) {
      EXPECT_LE(cell.horizontalAdvance(QString::fromStdString(day)) + margins, width(1)) << name << " " << day;
    }
    for (const char* format : {Format24, Format12}) {
      for (int hour : {0, 10, 12, 23}) {
        const std::string time = FormatDateTime(format, EncodeDateTime(2026, 12, 22, hour, 59), locale);
        EXPECT_LE(cell.horizontalAdvance(QString::fromStdString(time)) + margins, width(2)) << name << " " << time;
      }
    }
    const QFontMetrics caption(bare.grid.horizontalHeader()->font());
    for (int c = 0; c < GridColumns; ++c) {
      const QString title = bare.grid.horizontalHeaderItem(c)->text();
      EXPECT_LE(caption.horizontalAdvance(title) + 2 * headerMargin, width(c)) << name << " " << title.toStdString();
    }
    EXPECT_GE(width(0), CityFloor) << name;
    EXPECT_EQ(width(0) + width(1) + width(2) + width(3), 207) << name << ": what the others take, City gives up";
    if (std::string(name) == "en_US") {
      EXPECT_EQ(width(1), ColumnWidths[1]);
    }
  }
}

// The title row, at the window's font and at larger ones, is as tall as its
// captions' descenders need: drawn at the chosen height, "Day" inks as many
// rows as in a header three times as tall.
TEST(FitGrid, TitleRowHoldsTheCaptionsWhole) {
  for (int points : {8, 12, 16, 24}) {
    BareGrid bare(points);
    bare.window.show();
    const GridFit fit = bare.Fit(EnglishLocale());
    const int fitted = CaptionInkRows(bare.grid, 1);
    bare.grid.horizontalHeader()->setFixedHeight(3 * fit.headerHeight);
    EXPECT_EQ(fitted, CaptionInkRows(bare.grid, 1)) << points << " pt, title row " << fit.headerHeight;
    if (points == 8) {
      EXPECT_EQ(fit.headerHeight, std::max(TitleRowHeight, QFontMetrics(bare.grid.horizontalHeader()->font()).height() +
                                                               2 * bare.grid.style()->pixelMetric(QStyle::PM_HeaderMargin)));
    }
  }
}

// The window under a locale with long day names: on every day of a week, in
// both formats, every Day and Time cell's text fits its column, and the title
// row shows its captions whole.
class LocaleGrid : public AppTest, public testing::WithParamInterface<const char*> {
 protected:
  LocaleGrid() { QLocale::setDefault(QLocale(GetParam())); }
  ~LocaleGrid() override { QLocale::setDefault(saved_); }
  TForm1& StartInLocale() {
    Platform platform = FakePlatform();
    platform.locale = ZoneLocaleOf(QLocale());
    form = std::make_unique<TForm1>(platform, state);
    return *form;
  }

 private:
  QLocale saved_;
};

TEST_P(LocaleGrid, DayAndTimeCellsFitTheirColumns) {
  TForm1& f = StartInLocale();
  f.SlideIn();
  QTableWidget& grid = *f.Form().StringGrid1;
  const QFontMetrics cell(grid.font());
  const int margins = CellMargins(grid);
  QStringList seen;
  for (QRadioButton* choice : {f.Form().rb24hr, f.Form().rb12hr}) {
    choice->click();
    for (int day = 0; day < 7; ++day) {
      f.RefreshTimes(MomentAt(EncodeDateTime(2026, 12, 20 + day, 12, 38), 10 * 3600));
      for (int row = 1; row <= 4; ++row) {
        for (int column : {1, 2}) {
          const QString text = f.Cell(column, row);
          if (column == 1) seen << text;
          EXPECT_LE(cell.horizontalAdvance(text) + margins, grid.columnWidth(column))
              << GetParam() << " row " << row << ": " << text.toStdString();
        }
      }
    }
  }
  seen.removeDuplicates();
  EXPECT_EQ(seen.size(), 7) << "every day name was shown";
  const int fitted = CaptionInkRows(grid, 1);
  grid.horizontalHeader()->setFixedHeight(60);
  EXPECT_EQ(fitted, CaptionInkRows(grid, 1)) << "the title row cuts no descender";
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleGrid, testing::Values("he_IL", "ar_EG"),
                         [](const testing::TestParamInfo<const char*>& locale) { return std::string(locale.param); });

}  // namespace
}  // namespace kel::test
