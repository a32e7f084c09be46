// What the hidden window is made of, and what a showing makes and does.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

#include "fakes.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

using Showing = AppTest;

// Start-up writes titles, names and the stored 12/24 choice (which refreshes
// the times) before the controls exist; the first showing makes them with
// exactly that, and a shutdown before any showing keeps the choice.
TEST_F(Showing, HiddenWindowIsMadeAtItsFirstShowingWithWhatStartUpWrote) {
  WriteSettings(SettingsWith("\"Hour24\"=dword:00000000\n"));
  TForm1& f = Start();
  EXPECT_FALSE(f.WindowBuilt());
  EXPECT_EQ(f.findChild<QTableWidget*>("StringGrid1"), nullptr);
  ASSERT_NE(tray.menu, nullptr);
  EXPECT_EQ(tray.menu->actions().size(), 4);
  const QString time = f.Cell(2, 1);
  EXPECT_TRUE(time.endsWith("am") || time.endsWith("pm")) << time.toStdString();

  f.SlideIn();
  ASSERT_TRUE(f.WindowBuilt());
  QTableWidget* grid = f.findChild<QTableWidget*>("StringGrid1");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "City");
  EXPECT_EQ(grid->item(0, 0)->text(), "Sydney");
  EXPECT_EQ(grid->item(3, 0)->text(), "New York");
  EXPECT_EQ(grid->item(0, 2)->text(), time);
  EXPECT_TRUE(f.Form().rb12hr->isChecked());
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_TRUE(desktop.errors.isEmpty());

  Start();  // a second run that never shows
  Stop();
  EXPECT_EQ(SettingsText(), SettingsWith("\"Hour24\"=dword:00000000\n"));
}

}  // namespace
}  // namespace kel::test
