// The editor's zone field: a city found by name in the machine's zone data.
#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

#include "Main.h"
#include "formparts.h"
#include "ui_Main.h"

namespace kel {
namespace {

constexpr const char* MachineZoneText = "This computer's zone";
constexpr int ListWidth = 250;  // wider than the field, so that a line shows whole

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TForm1::BuildZoneField() {
  zoneModel_ = new QStringListModel(this);
  zoneCompleter_ = new QCompleter(zoneModel_, this);
  zoneCompleter_->setWidget(ui->EditZone);
  zoneCompleter_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  zoneCompleter_->setMaxVisibleItems(10);
  zoneCompleter_->popup()->setAccessibleName("Time zones");
  ui->EditZone->installEventFilter(this);
  ui->PanelEdit->installEventFilter(this);
  zoneCompleter_->popup()->installEventFilter(this);
}

// Esc closes the zone list while it is open (the keyboard stays with the
// field meanwhile), and dismisses the window otherwise.
void TForm1::EscapeKey() {
  if (zoneCompleter_ && zoneCompleter_->popup()->isVisible()) {
    zoneCompleter_->popup()->hide();
    return;
  }
  AppDeactivate();
}

// What the field shows of the zone the slot follows, and what a screen reader
// is told of it.
void TForm1::ShowEditorZone() {
  QString shown, told;
  if (editorZone_ == MachineZoneId) {
    shown = MachineZoneText;
    told = "Follows this computer's zone";
  } else if (!editorZone_.empty()) {
    shown = Text(ZoneLabel(platform_.zones.Named(editorZone_)));
    told = "Follows " + Text(editorZone_);
  } else {
    told = "Follows no zone: the offset and daylight saving are kept as set";
  }
  ui->EditZone->setText(shown);
  ui->EditZone->setCursorPosition(0);
  ui->EditZone->setToolTip(told);
  ui->EditZone->setAccessibleDescription(told);
}

// A slot that follows a zone opens with the zone's nearest fixed rule for
// this year, which the table keeps for its other readers.
void TForm1::OpenZoneField(int slot) {
  zoneCompleter_->popup()->hide();
  editorZone_ = zones_.Zone(slot);
  if (!editorZone_.empty()) FillRule(RuleOf(editorZone_, platform_.now()));
  // A name that is still the followed zone's city goes with a new choice.
  filledName_ = editorZone_.empty() || editorZone_ == MachineZoneId ? std::string() : CityOfZone(editorZone_);
  if (slot == 0 && !filledName_.empty()) filledName_ += " Local";
  ShowEditorZone();
}

// Typing lists the zones that match; emptying the field ends the following.
void TForm1::EditZoneEdited(const QString& text) {
  if (!text.isEmpty()) {
    ListZones(text);
    return;
  }
  zoneCompleter_->popup()->hide();
  editorZone_.clear();
  const QString told = "Follows no zone: the offset and daylight saving are kept as set";
  ui->EditZone->setToolTip(told);
  ui->EditZone->setAccessibleDescription(told);
}

// The zones whose names hold QUERY, each with its offset now; in Local Setup
// the machine's own zone comes first.
void TForm1::ListZones(const QString& text) {
  typedZone_ = ui->EditZone->text();
  const ZoneSource& source = platform_.zones;
  const Moment now = platform_.now();
  const std::string query = text.trimmed().toStdString();
  QStringList lines;
  listedZones_.clear();
  if (state_.EditIndex == 0 && FoldForSearch(MachineZoneText).find(FoldForSearch(query)) != std::string::npos) {
    const std::string machine = source.MachineZone();
    const QString which = source.Knows(machine) ? " (" + Text(ZoneLabel(source.Named(machine))) + ")" : QString();
    lines << MachineZoneText + which + ", " + Text(UtcOffsetText(static_cast<int>(now.MachineOffsetMs() / 1000)));
    listedZones_.push_back(MachineZoneId);
  }
  for (const ZoneName& z : FindZones(source.Zones(), query)) {
    lines << Text(ZoneLabel(z) + ", " + UtcOffsetText(source.PeriodAt(z.Id, now.UtcMs).OffsetSeconds));
    listedZones_.push_back(z.Id);
  }
  zoneModel_->setStringList(lines);
  if (lines.isEmpty()) {
    zoneCompleter_->popup()->hide();
    return;
  }
  zoneCompleter_->complete(QRect(0, 0, ListWidth, ui->EditZone->height()));
}

// Down (or Alt+Down) on the field: the whole list, or what matches the text
// typed so far.
void TForm1::ShowZoneList() {
  QString text = ui->EditZone->text();
  if (text == MachineZoneText || (!editorZone_.empty() && !ui->EditZone->isModified())) text.clear();
  ListZones(text);
}

// The line gone to in the list shows in the field, selected, as a line
// completed: so a screen reader, which stays with the field, says it.
void TForm1::ZoneHighlighted(const QModelIndex& index) {
  if (!index.isValid()) return;
  ui->EditZone->setText(index.data().toString());
  ui->EditZone->selectAll();
}

void TForm1::ZoneChosen(const QModelIndex& index) {
  if (index.row() < 0 || static_cast<std::size_t>(index.row()) >= listedZones_.size()) return;
  const std::string zone = listedZones_[static_cast<std::size_t>(index.row())];
  FillRule(RuleOf(zone, platform_.now()));

  std::string city = CityOfZone(zone == MachineZoneId ? platform_.zones.MachineZone() : zone);
  if (state_.EditIndex == 0) city += " Local";
  const std::string name = ui->EditCityName->text().toStdString();
  if ((name.empty() || name == filledName_) && !city.empty() && city != " Local") ui->EditCityName->setText(Text(city));
  filledName_ = city;
  editorZone_ = zone;
  ShowEditorZone();
  ui->EditZone->setFocus(Qt::OtherFocusReason);
  ui->EditZone->selectAll();
}

// The offset and daylight-saving fields filled with a zone's rule, which
// does not count as a change by hand.
void TForm1::FillRule(const FixedRule& rule) {
  fillingEditor_ = true;
  ui->SpinEditCityHour->SetValue(rule.OffsetHours);
  ui->SpinEditCityMinute->SetValue(rule.OffsetMinutes);
  ui->RadioGroupDst->SetItemIndex(rule.DstMode);
  ui->cbDstAutoStartMonth->setCurrentIndex(rule.DstStartMonth - 1);
  ui->SpinEditDstAutoStartDay->SetValue(rule.DstStartDay);
  ui->cbDstAutoEndMonth->setCurrentIndex(rule.DstEndMonth - 1);
  ui->SpinEditDstAutoEndDay->SetValue(rule.DstEndDay);
  ui->PanelAutoDST->setVisible(rule.DstMode == 2);
  fillingEditor_ = false;
}

// The offset or daylight saving changed by hand: the slot keeps the user's
// own rule from now on.
void TForm1::RuleEdited() {
  if (fillingEditor_ || editorZone_.empty() || ui->PanelEdit->isHidden()) return;
  editorZone_.clear();
  ShowEditorZone();
}

}  // namespace kel
