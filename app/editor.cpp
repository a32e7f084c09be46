// The entry editor: one slot of the table opened, changed and saved.
#include "Main.h"

#include <filesystem>
#include <stdexcept>

#include "accessibility.h"
#include "codepage.h"
#include "formparts.h"
#include "logging.h"
#include "safefile.h"
#include "storablename.h"
#include "tablefile.h"
#include "ui_Main.h"

namespace kel {
// Must run before the editor is opened or confirmed: OpenEditor, BtnEditOkClick and
// EditCityNameDropped use nameValidator_ without a null check.
void TForm1::BuildEditor() { ui->EditCityName->setValidator(nameValidator_ = new StorableNameValidator(ui->EditCityName)); }

// What the name box dropped is said under it, in its tip and to a screen
// reader at once, until the name keeps what is typed again.
void TForm1::EditCityNameDropped() {
  const QString dropped = nameValidator_->Dropped();
  const QString notice = dropped.isEmpty() ? QString() : "Cannot keep: " + dropped;
  QLabel* label = ui->lblNameNotKept;
  // The label shows just what fits its width; the accessible name and the tips carry the notice
  // whole.
  label->setText(label->fontMetrics().elidedText(notice, Qt::ElideRight, label->width()));
  label->setAccessibleName(notice);
  label->setToolTip(notice);
  label->setVisible(!notice.isEmpty());
  ui->EditCityName->setToolTip(notice);
  ui->EditCityName->setAccessibleDescription(notice);
  if (!notice.isEmpty()) Announce(label);
}

void TForm1::StringGrid1SelectCell(int row) { state_.SelectedRow = state_.EditIndex = row; }

// Slot 0 is the local zone. SelectedRow stays as it was, so a later click on Edit still finds the
// grid's row.
void TForm1::SpBtnSetupClick() {
  ui->PanelEditTitle->setText("Setup Local Timezone");
  state_.EditIndex = 0;
  OpenEditor(0);
}

void TForm1::SpBtnEditClick() {
  // Taken anew from the selection, since Setup may have left EditIndex at 0. Row 0 is the title
  // row and opens nothing.
  state_.EditIndex = state_.SelectedRow;
  if (state_.SelectedRow > 0) {
    ui->PanelEditTitle->setText("Edit Table Entry #" + QString::number(state_.SelectedRow));
    OpenEditor(state_.EditIndex);
  }
}

void TForm1::OpenEditor(int slot) {
  const TCityEntry& e = state_.CityTable[static_cast<std::size_t>(slot)];
  // Stored months 1..12 become list positions 0..11, and anything else becomes -1, no choice.
  // BtnEditOkClick adds the 1 back: 3 gives 2 and returns as 3, while 13 gives -1 and is saved as
  // 0.
  auto month = [](int m) { return m >= 1 && m <= 12 ? m - 1 : -1; };
  ui->PanelAutoDST->hide();
  ui->PanelEdit->show();
  ui->PanelEdit->raise();
  ui->EditCityName->setText(NameText(e));
  // Comes after setText, so that whatever the validator noted while the stored name was filled in
  // is forgotten too.
  nameValidator_->Forget();
  ui->SpinEditCityHour->SetValue(e.OffsetHours);
  ui->SpinEditCityMinute->SetValue(e.OffsetMinutes);
  ui->RadioGroupDst->SetItemIndex(e.DstMode);
  ui->cbDstAutoStartMonth->setCurrentIndex(month(e.DstStartMonth));
  ui->SpinEditDstAutoStartDay->SetValue(e.DstStartDay);
  ui->cbDstAutoEndMonth->setCurrentIndex(month(e.DstEndMonth));
  ui->SpinEditDstAutoEndDay->SetValue(e.DstEndDay);
  if (ui->RadioGroupDst->ItemIndex() == 2) ui->PanelAutoDST->show();
  OpenZoneField(slot);
  Announce(ui->PanelEditTitle);
}

void TForm1::RadioGroupDstClick() {
  const int index = ui->RadioGroupDst->ItemIndex();
  if (index >= 0 && index <= 2) ui->PanelAutoDST->setVisible(index == 2);
}

// The slot in memory changes first, then the zone, the grid, the table file and last the zone
// link. When saving the table throws, the link is not written and still matches the file.
void TForm1::BtnEditOkClick() {
  ui->PanelEdit->hide();
  TCityEntry& e = state_.CityTable[static_cast<std::size_t>(state_.EditIndex)];
  // A name that dropping left blank is no name the user chose: the city keeps its own.
  if (!nameValidator_->Emptied(ui->EditCityName->text())) SetName(e, ui->EditCityName->text().toStdString());
  e.OffsetHours = ui->SpinEditCityHour->Value();
  e.OffsetMinutes = ui->SpinEditCityMinute->Value();
  e.DstMode = ui->RadioGroupDst->ItemIndex();
  e.DstStartMonth = ui->cbDstAutoStartMonth->currentIndex() + 1;
  e.DstStartDay = ui->SpinEditDstAutoStartDay->Value();
  e.DstEndMonth = ui->cbDstAutoEndMonth->currentIndex() + 1;
  e.DstEndDay = ui->SpinEditDstAutoEndDay->Value();
  // An entry without a name follows no zone, whatever the editor had chosen.
  zones_.Follow(state_.EditIndex, e.Name.empty() ? std::string() : editorZone_);
  if (state_.EditIndex > 0) {
    SetCell(0, state_.EditIndex, NameText(e));
    // These texts belong to the entry before the edit. A refresh writes just the rows it has times
    // for, so a row that now gets none would keep the old ones.
    for (int c = 1; c < GridColumns; ++c) SetCell(c, state_.EditIndex, QString());
    SetMarkReading(state_.EditIndex, std::nullopt);
    SetPlanning(state_.EditIndex, std::nullopt);
  }
  FormShow();
  SaveEditedTable();
  SaveZoneLink(state_.EditIndex);
}

// The edit stays in memory and in the grid either way; only the file is spared.
void TForm1::SaveEditedTable() {
  Logged(lcStore, "writing the table file", [this] {
    // With no file there, nothing unread can be overwritten, so the table is written even after a
    // failed read at start-up.
    if (!state_.TableUnread.empty() && FileExists(TableFileName)) {
      throw std::runtime_error(std::string("The change was not saved: ") + TableFileName + " in " +
                               std::filesystem::current_path().string() + " could not be read at start-up (" +
                               state_.TableUnread + "), so it was left as it is");
    }
    SaveTable(state_.CityTable);
  });
}

// Nothing needs undoing: the table is not touched before OK, and OpenEditor fills the fields
// again.
void TForm1::BtnEditCancelClick() { ui->PanelEdit->hide(); }

}  // namespace kel
