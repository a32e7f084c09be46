// How each city stands from here, in the grid: the cells' tips, the spoken
// row, and the muted time outside working hours on light and dark grids.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTimer>

#include "fakes.h"
#include "planning.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

using PlanningGrid = AppTest;

Rgb RgbOf(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

// A first start in Brisbane on Tuesday at 09:00: Sydney an hour ahead on its
// summer time, the others behind, two of them still on Monday.
TEST_F(PlanningGrid, CellsTellHowTheCityStandsFromHere) {
  QPalette dark;
  dark.setColor(QPalette::Base, QColor(43, 43, 43));
  dark.setColor(QPalette::Text, QColor(235, 235, 235));
  const QPalette before = qApp->palette();
  for (const QPalette& palette : {before, dark}) {
    qApp->setPalette(palette);
    std::filesystem::remove("Kelvorane.tab");
    Start().SlideIn();
    QTableWidget* grid = form->Form().StringGrid1;
    const struct {
      int row;
      const char* tip;
      const char* spoken;
    } rows[] = {{1, "+1 h", "daylight saving, 1 hour ahead"},
                {2, "-9 h, outside working hours", "standard time, 9 hours behind, outside working hours"},
                {3, "-10 h, yesterday, outside working hours",
                 "standard time, 10 hours behind, yesterday, outside working hours"},
                {4, "-15 h, yesterday, outside working hours",
                 "standard time, 15 hours behind, yesterday, outside working hours"}};
    const Rgb base = RgbOf(grid->palette().color(QPalette::Base));
    for (const auto& r : rows) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(grid->item(r.row - 1, c)->toolTip(), r.tip) << r.row << ' ' << c;
      EXPECT_EQ(grid->item(r.row - 1, 3)->data(Qt::AccessibleTextRole).toString(), r.spoken);
      const QVariant foreground = grid->item(r.row - 1, 2)->data(Qt::ForegroundRole);
      if (r.row == 1) {
        EXPECT_FALSE(foreground.isValid()) << "a time within working hours is drawn as the others";
        continue;
      }
      const Rgb muted = RgbOf(foreground.value<QBrush>().color());
      EXPECT_GE(ContrastRatio(muted, base), ReadableContrast) << r.row;
      EXPECT_LT(ContrastRatio(muted, base), ContrastRatio(RgbOf(grid->palette().color(QPalette::Text)), base));
    }
    // A cleared row tells nothing.
    form->Form().StringGrid1->setCurrentCell(1, 0);
    form->Form().SpBtnEdit->click();
    form->Form().EditCityName->clear();
    form->Form().BtnEditOk->click();
    EXPECT_EQ(grid->item(1, 0)->toolTip(), "");
    EXPECT_FALSE(grid->item(1, 2)->data(Qt::ForegroundRole).isValid());
    Stop();
    ForgetStoredSettings();
  }
  qApp->setPalette(before);
}

// The icon's tip: a line for each city with its day, time and how it stands
// from here, in the 12/24 choice; current whenever it is asked for, and the
// tray told each minute as it begins (the one wake-up at rest) and on every
// change.
TEST_F(PlanningGrid, IconTipListsTheCities) {
  Start();
  EXPECT_EQ(tray.tip, "Kelvorane");
  EXPECT_EQ(tray.TipLines(),
            "Sydney  Tue 10:00  +1 h\n"
            "Rome  Tue 00:00  -9 h, outside working hours\n"
            "London  Mon 23:00  -10 h, yesterday, outside working hours\n"
            "New York  Mon 18:00  -15 h, yesterday, outside working hours");
  EXPECT_FALSE(form->Timer().isActive());
  ASSERT_TRUE(form->TipTimer().isActive());
  EXPECT_NEAR(form->TipTimer().remainingTime(), 30'020, 200) << "due as the next minute begins (09:00:30 now)";

  const int told = tray.tipChanges;
  now = EncodeDateTime(2026, 12, 22, 9, 1, 0, 20);
  QMetaObject::invokeMethod(&form->TipTimer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(tray.tipChanges, told + 1);
  EXPECT_TRUE(tray.TipLines().startsWith("Sydney  Tue 10:01  +1 h\n"));

  form->Form().rb12hr->click();
  EXPECT_GT(tray.tipChanges, told + 1);
  EXPECT_TRUE(tray.TipLines().startsWith("Sydney  Tue 10:01 am  +1 h\n"));
}

}  // namespace
}  // namespace kel::test
