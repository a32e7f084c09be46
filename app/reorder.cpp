// The user's order of the cities: a city moves one row up or down the grid,
// by Alt+Up and Alt+Down on its row or from the row's menu, and the table
// is saved at once. A zone the city follows goes with it.
#include <QMenu>
#include <QTableWidget>
#include <algorithm>

#include "Main.h"
#include "accessibility.h"
#include "formparts.h"
#include "ui_Main.h"
#include "ui_MainMenu.h"

namespace kel {

// The menu a right click or the menu key opens on the grid: the program's
// own, as everywhere, with the row's moves below it.
void TForm1::BuildRowMenu() {
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  PopupMenu2->setFont(PopupMenu1->font());
  PopupMenu2->addActions(PopupMenu1->actions());
  PopupMenu2->addSeparator();
  PopupMenu2->addAction(menu_->MoveUp1);
  PopupMenu2->addAction(menu_->MoveDown1);
  PopupMenu2->installEventFilter(this);
}

// ROW is the grid row the menu is for (1..32); none (0) opens the program's
// menu alone.
void TForm1::PopupGridMenu(int row, const QPoint& at) {
  if (row < 1) {
    PopupMenu1->exec(at);
    return;
  }
  menuRow_ = row;
  menu_->MoveUp1->setEnabled(MoveTarget(state_.CityTable, state_.CityCount, row, Move::Up) != row);
  menu_->MoveDown1->setEnabled(MoveTarget(state_.CityTable, state_.CityCount, row, Move::Down) != row);
  PopupMenu2->exec(at);
}

// Where the menu key opens the grid's menu: beside the current row, brought
// into view.
QPoint TForm1::CurrentRowPlace() {
  QTableWidget* grid = ui->StringGrid1;
  grid->scrollToItem(grid->currentItem());
  const QRect row = grid->visualItemRect(grid->currentItem());
  return grid->viewport()->mapToGlobal(QPoint(0, row.center().y()));
}

void TForm1::MoveUp1Click() { MoveRow(menuRow_, Move::Up); }
void TForm1::MoveDown1Click() { MoveRow(menuRow_, Move::Down); }

// The two rows show their cities at once and the current row goes with the
// moved one. A save that fails keeps the move in memory and in the grid, as
// an edit's does; the zone links are then left as they are, matching the
// file.
void TForm1::MoveRow(int row, Move move) {
  const int to = MoveCity(state_.CityTable, state_.CityCount, row, move);
  if (to == row) return;
  const std::string zone = zones_.Zone(row);
  zones_.Follow(row, zones_.Zone(to));
  zones_.Follow(to, zone);
  for (int s : {row, to}) SetCell(0, s, NameText(state_.CityTable[static_cast<std::size_t>(s)]));
  RefreshTimes(platform_.now());
  QTableWidget* grid = ui->StringGrid1;
  grid->setCurrentCell(to - 1, std::max(grid->currentColumn(), 0));
  FocusCurrentItem(grid);
  SaveEditedTable();
  SaveZoneLink(row);
  SaveZoneLink(to);
}

}  // namespace kel
