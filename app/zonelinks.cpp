// Which slots follow which zone: kept in the settings beside the 12/24
// choice, so that the table file stays as other readers of it know it. The
// settings are the user's while a table is its folder's, so a link holds the
// name its slot had when it was made and applies only while the slot still
// has it.
#include <QLabel>
#include <QPushButton>
#include <cstdlib>

#include "Main.h"
#include "accessibility.h"
#include "codepage.h"
#include "formparts.h"
#include "logging.h"
#include "settingsstore.h"
#include "ui_Main.h"

namespace kel {
namespace {

std::string NameOf(const TCityEntry& slot) { return Cp1252ToUtf8(slot.Name); }

}  // namespace

// A first start follows the machine's zone and the default cities' own; any
// other start takes the links that still fit the table it read. Nothing of
// this shows a box: the settings' own step has said what is wrong with them.
void TForm1::LoadZoneLinks() {
  const ZoneSource& source = platform_.zones;
  if (tableCreated_) {
    for (const DefaultZone& d : DefaultZones) {
      if (d.Zone == std::string_view(MachineZoneId) || source.Knows(d.Zone)) {
        zones_.Follow(d.Slot, d.Zone);
      } else {
        qCInfo(lcZones, "slot %d: the zone data has no %s; it keeps the table's rule", d.Slot, d.Zone);
      }
    }
    for (const DefaultZone& d : DefaultZones) {
      try {
        SaveZoneLink(d.Slot);
      } catch (const std::exception& e) {
        qCWarning(lcZones, "slot %d: its zone was not kept: %s", d.Slot, e.what());
      }
    }
  } else {
    ReadZoneLinks();
  }
  // A grid that start-up already worked out (for the 12-hour choice) is
  // worked out again with its zones.
  if (refreshedMinute_ != -1) RefreshTimes(platform_.now());
}

void TForm1::ReadZoneLinks() {
  const ZoneSource& source = platform_.zones;
  try {
    TRegistry reg;
    if (!reg.OpenKey(SettingsKey, false)) return;
    for (int s = 0; s <= LastListedSlot(std::max(state_.CityCount, 1)); ++s) {
      std::optional<std::string> kept;
      try {
        kept = reg.ReadString(ZoneLinkValue(s));
      } catch (const ERegistryException& e) {
        qCInfo(lcZones, "slot %d: link dropped: %s", s, e.what());
        continue;
      }
      if (!kept || kept->empty()) continue;
      const std::optional<ZoneLink> link = DecodeZoneLink(*kept);
      const std::string name = NameOf(state_.CityTable[static_cast<std::size_t>(s)]);
      if (!link) {
        qCInfo(lcZones, "slot %d: link dropped: \"%s\" is no zone and name", s, kept->c_str());
      } else if (link->Name != name) {
        qCInfo(lcZones, "slot %d: link to %s dropped: it was made for \"%s\", the slot holds \"%s\"", s,
               link->Zone.c_str(), link->Name.c_str(), name.c_str());
      } else if (link->Zone == MachineZoneId ? s != 0 : !source.Knows(link->Zone)) {
        qCInfo(lcZones, "slot %d: link dropped: the zone data has no %s", s, link->Zone.c_str());
      } else {
        zones_.Follow(s, link->Zone);
        qCDebug(lcZones, "slot %d follows %s", s, link->Zone.c_str());
      }
    }
  } catch (const std::exception& e) {
    qCWarning(lcZones, "the zone links were not read: %s", e.what());
  }
}

// Writes the slot's link, or clears one that was kept for it; a slot that
// never followed a zone leaves the settings as they are.
void TForm1::SaveZoneLink(int slot) {
  Logged(lcStore, "writing a zone link", [&] {
    const TCityEntry& entry = state_.CityTable[static_cast<std::size_t>(slot)];
    const std::string value = ZoneLinkValue(slot);
    const bool follows = zones_.Follows(slot) && !entry.Name.empty();
    TRegistry reg;
    const bool existed = reg.OpenKey(SettingsKey, false);
    if (!follows && (!existed || reg.ReadString(value).value_or("").empty())) return;
    if (!existed) reg.OpenKey(SettingsKey, true);
    reg.WriteString(value, follows ? EncodeZoneLink({zones_.Zone(slot), NameOf(entry)}) : std::string());
    reg.CloseKey();
  });
}

// The table's rule nearest to the zone in the year of NOW: for the machine's
// zone, the one it is set to, or its offset alone where the zone data does
// not know it.
FixedRule TForm1::RuleOf(const std::string& zone, const Moment& now) const {
  const ZoneSource& source = platform_.zones;
  const int year = static_cast<int>(DecodeDateTime(now.Local).Year);
  const std::string id = zone == MachineZoneId ? source.MachineZone() : zone;
  if (source.Knows(id)) return BestFixedRule(source, id, year);
  FixedRule rule;
  const int offset = static_cast<int>(now.MachineOffsetMs() / 1000);
  rule.OffsetHours = offset / 3600;
  rule.OffsetMinutes = offset % 3600 / 60;
  return rule;
}

// When the table's local zone is not the machine's, the header says so and
// offers to follow the machine's zone; a screen reader hears it as it
// appears.
void TForm1::ShowLocalZoneCheck(const Moment& now) {
  if (!ui) return;
  const int table = TableLocalOffsetSeconds(state_.CityTable[0], now.Local);
  const int machine = static_cast<int>(now.MachineOffsetMs() / 1000);
  const bool differs = !zones_.Follows(0) && std::abs(table - machine) >= 60;
  QLabel* label = ui->LabelLocalZone;
  if (differs) {
    const QString told = QString("Local zone differs from this computer's: Local Setup has %1, this computer %2.")
                             .arg(QString::fromStdString(UtcOffsetText(table)),
                                  QString::fromStdString(UtcOffsetText(machine)));
    label->setToolTip(told);
    label->setAccessibleDescription(told);
    ui->BtnFollowMachine->setToolTip(told);
    ui->BtnFollowMachine->setAccessibleName("Use this computer's zone, " +
                                            QString::fromStdString(UtcOffsetText(machine)));
  }
  if (differs == !label->isHidden()) return;
  label->setVisible(differs);
  ui->BtnFollowMachine->setVisible(differs);
  if (differs && isVisible()) Announce(label);
}

// The one step that puts the local zone right: slot 0 follows the machine's
// zone from now on, and its fields hold the rule nearest to it, for other
// readers of the table.
void TForm1::BtnFollowMachineClick() {
  TCityEntry& local = state_.CityTable[0];
  const Moment now = platform_.now();
  RuleOf(MachineZoneId, now).ApplyTo(local);
  if (local.Name.empty()) SetName(local, CityOfZone(platform_.zones.MachineZone()) + " Local");
  zones_.Follow(0, MachineZoneId);
  FormShow();
  SaveEditedTable();
  SaveZoneLink(0);
}

}  // namespace kel
