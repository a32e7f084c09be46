// The world time grid: its cells, what a screen reader says for them, and the
// refresh of the times.
#include "Main.h"

#include <QHeaderView>
#include <QTableWidget>

#include "formparts.h"
#include "planning.h"
#include "gridfit.h"
#include "rxclock.h"
#include "systemtime.h"
#include "ui_Main.h"

namespace kel {
namespace {

const char* const Titles[GridColumns] = {"City", "Day", "Time", "Dst"};

}  // namespace

// The grid's columns, titles and cells, from what start-up wrote; the columns
// as wide and the title row as tall as the texts need in the locale, font and
// style of the run.
void TForm1::BuildGrid() {
  QTableWidget* grid = ui->StringGrid1;
  for (int c = 0; c < GridColumns; ++c) {
    grid->setHorizontalHeaderItem(c, new QTableWidgetItem(unbuilt_->cells[0][c]));
    for (int r = 1; r < GridRows; ++r) {
      auto* item = new QTableWidgetItem(unbuilt_->cells[r][c]);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      if (c == 3) item->setData(Qt::AccessibleTextRole, unbuilt_->markReading[r]);
      grid->setItem(r - 1, c, item);
      if (c == 0) SetNameReading(r);
    }
  }
  const GridFit fit = FitGrid(MeasureGrid(*grid, platform_.locale));
  for (int c = 0; c < GridColumns; ++c) grid->setColumnWidth(c, fit.widths[static_cast<std::size_t>(c)]);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->horizontalHeader()->setFixedHeight(fit.headerHeight);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setTextElideMode(Qt::ElideNone);
  grid->setCurrentCell(0, 0);
}

QString TForm1::Cell(int column, int row) const {
  if (!ui) return unbuilt_->cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  if (row == 0) return ui->StringGrid1->horizontalHeaderItem(column)->text();
  return ui->StringGrid1->item(row - 1, column)->text();
}

void TForm1::SetCell(int column, int row, const QString& text) {
  if (!ui) {
    unbuilt_->cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
  } else if (row == 0) {
    ui->StringGrid1->horizontalHeaderItem(column)->setText(text);
  } else {
    // A cell is written only when its text changes (the times once a
    // minute), so that nothing else in the grid is drawn again.
    QTableWidgetItem* item = ui->StringGrid1->item(row - 1, column);
    if (item->text() == text) return;
    item->setText(text);
    if (column == 0) SetNameReading(row);
  }
}

// What a screen reader says for a row without a name, which would otherwise
// be silent, as if the key had done nothing.
void TForm1::SetNameReading(int row) {
  QTableWidgetItem* item = ui->StringGrid1->item(row - 1, 0);
  item->setData(Qt::AccessibleTextRole,
                item->text().isEmpty() ? QVariant(QString("Entry %1, empty").arg(row)) : QVariant());
}

// What a screen reader says for a mark cell: words instead of "*" or " " (an
// empty text would make it fall back to the drawn one), and how the city
// stands from here. A row without a time has nothing to say.
void TForm1::SetMarkReading(int row, std::optional<bool> daylightSaving, const QString& planning) {
  QVariant reading;
  if (daylightSaving) {
    const QString mark = *daylightSaving ? "daylight saving" : "standard time";
    reading = planning.isEmpty() ? mark : mark + ", " + planning;
  }
  if (!ui) {
    unbuilt_->markReading[static_cast<std::size_t>(row)] = reading;
  } else {
    QTableWidgetItem* item = ui->StringGrid1->item(row - 1, 3);
    if (item->data(Qt::AccessibleTextRole) != reading) item->setData(Qt::AccessibleTextRole, reading);
  }
}

// A row's cells tell how the city stands from here as their tip, and a time
// outside working hours is drawn muted, still readable on the grid.
void TForm1::SetPlanning(int row, std::optional<Planning> plan) {
  if (!ui) return;
  QTableWidget* grid = ui->StringGrid1;
  const QVariant tip = plan ? QVariant(QString::fromStdString(PlanningText(*plan))) : QVariant();
  for (int c = 0; c < GridColumns; ++c) {
    QTableWidgetItem* item = grid->item(row - 1, c);
    if (item->data(Qt::ToolTipRole) != tip) item->setData(Qt::ToolTipRole, tip);
  }
  QVariant colour;
  if (plan && plan->OutsideWorkingHours) {
    const QColor text = grid->palette().color(QPalette::Text), base = grid->palette().color(QPalette::Base);
    const Rgb muted = MutedColour({text.red(), text.green(), text.blue()}, {base.red(), base.green(), base.blue()});
    colour = QBrush(QColor(muted.R, muted.G, muted.B));
  }
  QTableWidgetItem* time = grid->item(row - 1, 2);
  if (time->data(Qt::ForegroundRole) != colour) time->setData(Qt::ForegroundRole, colour);
}

void TForm1::InitGrid() {
  for (int c = 0; c < GridColumns; ++c) SetCell(c, 0, Titles[c]);
  for (int s = 1; s <= LastListedSlot(state_.CityCount); ++s) SetCell(0, s, NameText(state_.CityTable[static_cast<std::size_t>(s)]));
}

// The format the 12/24 choice asks for; the one in use while neither is chosen.
std::string TForm1::ChosenFormat() const {
  return Shows12() ? Format12 : Shows24() ? Format24 : state_.TimeFormat;
}

void TForm1::RefreshTimes(const Moment& now) {
  state_.TimeFormat = ChosenFormat();
  ComputeRefresh(state_.CityTable, state_.CityCount, now, zones_, state_.TimeFormat, platform_.locale, refresh_);
  state_.LocalOffset = refresh_.LocalOffset;
  for (int i = 0; i < refresh_.RowCount; ++i) {
    const CityTime& row = refresh_.Rows[static_cast<std::size_t>(i)];
    SetCell(1, row.Slot, QString::fromStdString(row.Day));
    SetCell(2, row.Slot, QString::fromStdString(row.TimeText));
    SetCell(3, row.Slot, QString::fromStdString(row.Mark));
    const Planning plan = PlanningOf(row.Time, refresh_.Utc, refresh_.LocalOffset);
    SetMarkReading(row.Slot, row.Mark == "*", QString::fromStdString(PlanningSpoken(plan)));
    SetPlanning(row.Slot, plan);
  }
  // A minute's first working out is done again at the next tick: the local
  // offset is held in a float, so a zone a third of an hour off may still
  // show the minute before in the first moment of a minute.
  ShowLocalZoneCheck(now);
  platform_.tray.TipChanged();
  const std::int64_t minute = MinuteNumber(now.Local);
  recheck_ = minute != refreshedMinute_;
  refreshedMinute_ = minute;
}

// Each tick comes as a second of the clock begins: a new minute shows at once,
// and the clock's second hand moves with it, on the one reading of the time
// and the one wake-up a second. Within a minute no text of the grid changes,
// so the grid is worked out when the minute or the format changes (each
// change of the table or the choice refreshes it at once as well).
void TForm1::Timer1Timer() {
  const Moment now = platform_.now();
  if (recheck_ || ChosenFormat() != state_.TimeFormat || MinuteNumber(now.Local) != refreshedMinute_) RefreshTimes(now);
  if (ui) ui->RxClock1->Tick(TimeOfDay(now.Local));
  if (Timer1.isActive()) Timer1.start(MsToNextSecond(TimeOfDay(now.Local)));
}
// The icon's tip: a line for each city with its time and how it stands from
// here, worked out when the tip is asked for.
QString TForm1::TipLines() {
  const Moment now = platform_.now();
  RefreshResult r;
  ComputeRefresh(state_.CityTable, state_.CityCount, now, zones_, ChosenFormat(), platform_.locale, r);
  QStringList lines;
  for (int i = 0; i < r.RowCount; ++i) {
    const CityTime& row = r.Rows[static_cast<std::size_t>(i)];
    const Planning plan = PlanningOf(row.Time, r.Utc, r.LocalOffset);
    lines << QString::fromStdString(TipLine(Cp1252ToUtf8(state_.CityTable[static_cast<std::size_t>(row.Slot)].Name),
                                            row.Day, row.TimeText, plan));
  }
  return lines.join('\n');
}

// Once a minute, as it begins, the areas that keep the icon's tip are told
// its new times; the one wake-up a minute at rest.
void TForm1::TipMinute() {
  platform_.tray.TipChanged();
  const int ms = TimeOfDay(platform_.now().Local).msecsSinceStartOfDay() % 60'000;
  tipMinute_.start(60'000 - ms + 20);
}

void TForm1::rb24hrClick() { RefreshTimes(platform_.now()); }
void TForm1::rb12hrClick() { RefreshTimes(platform_.now()); }

}  // namespace kel
