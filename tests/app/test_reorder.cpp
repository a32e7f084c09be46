// The user's order of the cities: Alt+Up and Alt+Down on a row and the
// row's menu move its city, save the table and take its zone along.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include "fakes.h"
#include "tablefile.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

class Reorder : public AppTest {
 protected:
  // The default cities with fields of their own in every record, and Sydney
  // following its zone, whose daylight saving the table's rule (+10, Off)
  // does not have in December.
  Reorder() {
    table = DefaultTable();
    table[2].OffsetMinutes = 30;
    table[3].DstMode = 2;
    table[3].DstStartMonth = 3;
    table[3].DstStartDay = 29;
    table[3].DstEndMonth = 10;
    table[3].DstEndDay = 25;
    SaveTable(table, "Kelvorane.tab");
    TRegistry reg;
    reg.OpenKey(SettingsKey, true);
    reg.WriteInteger("Hour24", 1);
    reg.WriteString("Zone1", "Australia/Sydney|Sydney");
  }
  Ui::TForm1& ui() { return form->Form(); }
  QTableWidget* Grid() { return ui().StringGrid1; }
  void Show() {
    Start().SlideIn();
    QApplication::setActiveWindow(form.get());
    Grid()->setFocus();
  }
  void SelectRow(int row) { Grid()->setCurrentCell(row - 1, 0); }
  QStringList Row(int row) { return {form->Cell(0, row), form->Cell(1, row), form->Cell(2, row), form->Cell(3, row)}; }
  std::vector<std::uint8_t> File() { return ReadBytes(dir.file("Kelvorane.tab")); }
  std::vector<std::uint8_t> Swapped(int a, int b) {
    TCityTable t = table;
    std::swap(t[static_cast<std::size_t>(a)], t[static_cast<std::size_t>(b)]);
    return EncodeTable(t);
  }
  std::string StoredLink(int slot) {
    TRegistry reg;
    return reg.OpenKey(SettingsKey, false) ? reg.ReadString(ZoneLinkValue(slot)).value_or("(none)") : "(no key)";
  }
  // Opens the grid's menu with OPEN, checks its moves' states and chooses
  // one (nullptr: none).
  void ChooseFromMenu(const std::function<void()>& open, bool up, bool down, const char* choice) {
    modals.Expect([=](QWidget* w) {
      auto* menu = qobject_cast<QMenu*>(w);
      ASSERT_NE(menu, nullptr);
      QStringList items;
      for (QAction* a : menu->actions()) items << a->text();
      EXPECT_EQ(items, (QStringList{"Kelvorane", "Readme.txt", "About...", "Exit...", "", "Move Up\tAlt+Up",
                                    "Move Down\tAlt+Down"}));
      EXPECT_EQ(menu->actions()[5]->isEnabled(), up);
      EXPECT_EQ(menu->actions()[6]->isEnabled(), down);
      if (!choice) return;
      for (QAction* a : menu->actions()) {
        if (a->text().startsWith(choice)) menu->setActiveAction(a);
      }
      QTest::keyClick(menu, Qt::Key_Return);
    });
    open();
    // The offscreen platform gives the window no activation back when a
    // popup closes, as a window manager does.
    QApplication::setActiveWindow(form.get());
    Grid()->setFocus();
  }
  void RightClick(int row) {
    QWidget* viewport = Grid()->viewport();
    const QPoint at = Grid()->visualItemRect(Grid()->item(row - 1, 0)).center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &e);
  }
  void MenuKey() {
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), Grid()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(Grid(), &e);
  }

  TCityTable table;
};

// The two records trade places on disk, and nothing else changes there; the
// rows show their cities with their times at once, the selection goes with
// the city, and so does its zone, in the grid and in the settings.
TEST_F(Reorder, AltDownAndAltUpTradeTheRecords) {
  Show();
  const QStringList sydney = Row(1), rome = Row(2);
  ASSERT_EQ(sydney[3], "*") << "Sydney's time comes from its zone";
  QTest::keyClick(Grid(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join("|").toStdString();
  EXPECT_EQ(File(), Swapped(1, 2));
  EXPECT_EQ(Row(1), rome);
  EXPECT_EQ(Row(2), sydney);
  EXPECT_EQ(Grid()->currentRow(), 1);
  EXPECT_EQ(state.SelectedRow, 2);
  EXPECT_EQ(state.EditIndex, 2);
  EXPECT_EQ(form->Zones().Zone(1), "");
  EXPECT_EQ(form->Zones().Zone(2), "Australia/Sydney");
  EXPECT_EQ(StoredLink(1), "");
  EXPECT_EQ(StoredLink(2), "Australia/Sydney|Sydney");

  QTest::keyClick(Grid(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(File(), EncodeTable(table));
  EXPECT_EQ(Row(1), sydney);
  EXPECT_EQ(state.SelectedRow, 1);
  EXPECT_EQ(StoredLink(1), "Australia/Sydney|Sydney");
  EXPECT_EQ(StoredLink(2), "");

  // The next start finds Sydney where it was put, following its zone.
  QTest::keyClick(Grid(), Qt::Key_Down, Qt::AltModifier);
  Stop();
  state = TMainState{};
  Show();
  EXPECT_EQ(Row(2), sydney);
}

// At the ends and on the empty rows the keys do nothing, not even move the
// selection, and nothing is written.
TEST_F(Reorder, KeysAtTheEndsDoNothing) {
  Show();
  std::filesystem::remove("Kelvorane.tab");
  const struct {
    int row;
    Qt::Key key;
  } cases[] = {{1, Qt::Key_Up}, {4, Qt::Key_Down}, {5, Qt::Key_Up}, {5, Qt::Key_Down}, {32, Qt::Key_Down}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + (c.key == Qt::Key_Up ? " up" : " down"));
    SelectRow(c.row);
    const QStringList before = Row(c.row);
    QTest::keyClick(Grid(), c.key, Qt::AltModifier);
    EXPECT_EQ(Grid()->currentRow(), c.row - 1);
    EXPECT_EQ(Row(c.row), before);
  }
  EXPECT_FALSE(std::filesystem::exists("Kelvorane.tab"));
  EXPECT_TRUE(desktop.errors.isEmpty());
}

// A right click moves the row under the pointer, which it does not select;
// the selection then goes with the moved city. The menu key and Shift+F10
// open the menu for the current row.
TEST_F(Reorder, RowMenuMovesItsRow) {
  Show();
  ChooseFromMenu([this] { RightClick(3); }, true, true, "Move Down");
  EXPECT_EQ(File(), Swapped(3, 4));
  EXPECT_EQ(form->Cell(0, 4), "London");
  EXPECT_EQ(state.SelectedRow, 4);

  // London is the last city now.
  ChooseFromMenu([this] { MenuKey(); }, true, false, "Move Up");
  EXPECT_EQ(File(), EncodeTable(table));
  EXPECT_EQ(state.SelectedRow, 3);
  ChooseFromMenu([this] { QTest::keyClick(Grid(), Qt::Key_F10, Qt::ShiftModifier); }, true, true, "Move Up");
  EXPECT_EQ(File(), Swapped(2, 3));
  EXPECT_EQ(state.SelectedRow, 2);

  ChooseFromMenu([this] { RightClick(5); }, false, false, nullptr);
  ChooseFromMenu([this] { RightClick(1); }, false, true, nullptr);
  EXPECT_EQ(File(), Swapped(2, 3));
  EXPECT_EQ(state.SelectedRow, 2);
}

// The move stays in memory and in the grid; the old file and the settings'
// links stay as they were, so that they still agree.
TEST_F(Reorder, FailedSaveReportsAndKeepsTheMove) {
  Show();
  chmod("Kelvorane.tab", 0444);
  const QStringList sydney = Row(1);
  QTest::keyClick(Grid(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(desktop.errors, QStringList{"File access denied."});
  EXPECT_EQ(File(), EncodeTable(table));
  EXPECT_EQ(state.CityTable[2].Name, "Sydney");
  EXPECT_EQ(Row(2), sydney);
  EXPECT_EQ(state.SelectedRow, 2);
  EXPECT_EQ(form->Zones().Zone(2), "Australia/Sydney");
  EXPECT_EQ(StoredLink(1), "Australia/Sydney|Sydney");
  EXPECT_EQ(StoredLink(2), "(none)");
}

}  // namespace
}  // namespace kel::test
