// Cities that follow a zone of the machine's zone data, in the window: a
// first start anywhere, the links kept in the settings, the editor's zone
// field and the local zone that is not the machine's.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include "fakes.h"
#include "tablefile.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

class Following : public AppTest {
 protected:
  Ui::TForm1& ui() { return form->Form(); }
  void SelectRow(int row) { ui().StringGrid1->setCurrentCell(row - 1, 0); }
  QStringList Row(int row) { return {form->Cell(1, row), form->Cell(2, row), form->Cell(3, row)}; }
  QAbstractItemView* ZoneList() { return form->findChild<QCompleter*>()->popup(); }
  // Types into the zone field and takes the first line listed.
  QString ChooseZone(const QString& typed) {
    ui().EditZone->setFocus();
    ui().EditZone->selectAll();
    QTest::keyClicks(ui().EditZone, typed);
    QAbstractItemView* list = ZoneList();
    if (!list->isVisible() || list->model()->rowCount() == 0) return {};
    const QString first = list->model()->index(0, 0).data().toString();
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Return);
    return first;
  }
  // The day, time and mark the zone data gives for a zone at the fixture's
  // instant, worked out by Qt on its own.
  QStringList RealRow(const char* zone) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(MachineNow().UtcMs, QTimeZone(zone));
    return {QLocale::c().dayName(at.date().dayOfWeek(), QLocale::ShortFormat), at.toString("HH:mm"),
            at.isDaylightTime() ? "*" : " "};
  }
  std::string StoredLink(int slot) {
    TRegistry reg;
    return reg.OpenKey(SettingsKey, false) ? reg.ReadString(ZoneLinkValue(slot)).value_or("(none)") : "(no key)";
  }
};

// With no table file, wherever the machine is and whatever the season, every
// default city shows its real day and time from the first showing; the
// table file is the default one all the same.
TEST_F(Following, FirstStartIsRightAnywhere) {
  const struct {
    const char* machine;
    TDateTime local;
  } cases[] = {{"Europe/Berlin", EncodeDateTime(2027, 1, 12, 8, 30)},
               {"Europe/Berlin", EncodeDateTime(2027, 7, 12, 23, 30)},
               {"America/New_York", EncodeDateTime(2027, 1, 12, 19, 15)},
               {"America/New_York", EncodeDateTime(2027, 7, 12, 7, 45)},
               {"Asia/Kolkata", EncodeDateTime(2027, 1, 12, 4, 0)},
               {"Asia/Kolkata", EncodeDateTime(2027, 7, 12, 12, 0)}};
  TCityTable defaults;
  FillDefaultTable(defaults);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.local));
    std::filesystem::remove("Kelvorane.tab");
    ForgetStoredSettings();
    state = TMainState{};
    machineZone = c.machine;
    now = c.local;
    Start().SlideIn();
    EXPECT_TRUE(desktop.errors.isEmpty());
    EXPECT_EQ(ReadBytes(dir.file("Kelvorane.tab")), EncodeTable(defaults));
    EXPECT_EQ(Row(1), RealRow("Australia/Sydney"));
    EXPECT_EQ(Row(2), RealRow("Europe/Rome"));
    EXPECT_EQ(Row(3), RealRow("Europe/London"));
    EXPECT_EQ(Row(4), RealRow("America/New_York"));
    EXPECT_TRUE(ui().LabelLocalZone->isHidden()) << "the local zone is the machine's";
    Stop();
  }
}

// The grid follows the machine's UTC: when the machine's zone changes while
// the program runs (its clock showing the new zone's time), every city stays
// where it was.
TEST_F(Following, MachineZoneChangedWhileRunning) {
  Start().SlideIn();
  const QStringList sydney = Row(1), newYork = Row(4);
  machineZone = "Europe/Berlin";
  now = EncodeDateTime(2026, 12, 22, 0, 0, 31);  // the same instant, a second on, in Berlin
  QMetaObject::invokeMethod(&form->Timer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(Row(1), sydney);
  EXPECT_EQ(Row(4), newYork);
  EXPECT_TRUE(ui().LabelLocalZone->isHidden());
}

// A link applies only while its slot holds the name it was made for and the
// zone data knows its zone; the others are dropped without a word to the
// user, and the table file is left as it is.
TEST_F(Following, LinksApplyOnlyToTheSlotTheyWereMadeFor) {
  TCityTable t;
  FillDefaultTable(t);
  SetName(t[1], "Tokyo");
  t[1].OffsetHours = 9;
  SaveTable(t, "Kelvorane.tab");
  const auto before = ReadBytes(dir.file("Kelvorane.tab"));
  {
    TRegistry reg;
    reg.OpenKey(SettingsKey, true);
    reg.WriteInteger("Hour24", 1);
    reg.WriteString("Zone0", "Machine|Somewhere Else");
    reg.WriteString("Zone1", "Asia/Tokyo|Tokyo");
    reg.WriteString("Zone2", "Europe/Paris|Paris");
    reg.WriteString("Zone3", "Mars/Olympus_Mons|London");
    reg.WriteInteger("Zone4", 4);
    reg.WriteString("Zone5", "garbage");
  }
  Start().SlideIn();
  EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(form->Zones().Follows(s), s == 1) << s;
  EXPECT_EQ(Row(1), RealRow("Asia/Tokyo"));
  EXPECT_EQ(ReadBytes(dir.file("Kelvorane.tab")), before);
  EXPECT_TRUE(ui().LabelLocalZone->isHidden()) << "slot 0 at +10 by hand agrees with the machine";
}

// Typing part of a name lists the zones with their offsets now; the choice
// fills the slot's fields with the nearest fixed rule, replaces a name that
// was the last zone's city, and OK makes the slot follow the zone.
TEST_F(Following, ZoneChosenByNameFillsAndFollows) {
  Start().SlideIn();
  SelectRow(1);
  ui().SpBtnEdit->click();
  EXPECT_EQ(ui().EditZone->text(), "Sydney, Australia");
  EXPECT_EQ(ui().EditZone->accessibleDescription(), "Follows Australia/Sydney");
  // The slot opens with its zone's rule for the year, not the table's stale one.
  EXPECT_EQ(ui().SpinEditCityHour->Value(), 10);
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 2);
  EXPECT_EQ(ui().cbDstAutoStartMonth->currentText(), "Oct");
  EXPECT_EQ(ui().SpinEditDstAutoStartDay->Value(), 4);
  EXPECT_EQ(ui().cbDstAutoEndMonth->currentText(), "Apr");
  EXPECT_EQ(ui().SpinEditDstAutoEndDay->Value(), 5);
  EXPECT_EQ(ui().EditZone->text(), "Sydney, Australia") << "filling it is no change by hand";
  EXPECT_EQ(ChooseZone("kolk"), "Kolkata, India, UTC+5:30");
  EXPECT_EQ(ui().EditCityName->text(), "Kolkata");
  EXPECT_EQ(ui().SpinEditCityHour->Value(), 5);
  EXPECT_EQ(ui().SpinEditCityMinute->Value(), 30);
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 0);
  EXPECT_EQ(ui().EditZone->text(), "Kolkata, India");
  ui().BtnEditOk->click();
  EXPECT_EQ(form->Zones().Zone(1), "Asia/Kolkata");
  EXPECT_EQ(RecordAt(dir.file("Kelvorane.tab"), 1).Name, "Kolkata");
  EXPECT_EQ(StoredLink(1), "Asia/Kolkata|Kolkata");
  EXPECT_EQ(Row(1), (QStringList{"Tue", "04:30", " "}));

  // A name of the user's own stays; a 45-minute offset and an automatic
  // rule are filled as the table holds them.
  SelectRow(2);
  ui().SpBtnEdit->click();
  ui().EditCityName->setText("Home office");
  EXPECT_EQ(ChooseZone("kathm"), "Kathmandu, Nepal, UTC+5:45");
  EXPECT_EQ(ui().EditCityName->text(), "Home office");
  EXPECT_EQ(ui().SpinEditCityMinute->Value(), 45);
  EXPECT_EQ(ChooseZone("berlin"), "Berlin, Germany, UTC+1");
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 2);
  EXPECT_FALSE(ui().PanelAutoDST->isHidden());
  EXPECT_EQ(ui().cbDstAutoStartMonth->currentText(), "Mar");
  EXPECT_EQ(ui().SpinEditDstAutoStartDay->Value(), 29);  // 2026's last Sunday of March
  ui().BtnEditOk->click();
  EXPECT_EQ(StoredLink(2), "Europe/Berlin|Home office");

  // Nothing matches: nothing is listed, nothing changes.
  SelectRow(3);
  ui().SpBtnEdit->click();
  EXPECT_EQ(ChooseZone("qqqzzz"), "");
  ui().BtnEditOk->click();
  EXPECT_EQ(form->Zones().Zone(3), "Europe/London");
}

// Every zone can be reached from the keyboard: Down on the field lists them
// all, and Local Setup offers the machine's own zone first.
TEST_F(Following, EveryZoneFromTheKeyboard) {
  Start().SlideIn();
  ui().SpBtnSetup->click();
  EXPECT_EQ(ui().EditZone->text(), "This computer's zone");
  ui().EditZone->setFocus();
  QTest::keyClick(ui().EditZone, Qt::Key_Down);
  ASSERT_TRUE(ZoneList()->isVisible());
  const int listed = ZoneList()->model()->rowCount();
  EXPECT_EQ(listed, static_cast<int>(zones.Zones().size()) + 1);
  EXPECT_EQ(ZoneList()->model()->index(0, 0).data().toString(),
            "This computer's zone (Brisbane, Australia), UTC+10");
  QTest::keyClick(ZoneList(), Qt::Key_Escape);
  EXPECT_FALSE(ZoneList()->isVisible());
  EXPECT_FALSE(ui().PanelEdit->isHidden()) << "Esc closes the list, not the window";
}

// Changing the offset or daylight saving by hand ends the following, so the
// user's own rule is never overwritten; a new name alone does not.
TEST_F(Following, HandEditEndsTheFollowing) {
  Start().SlideIn();
  SelectRow(3);
  ui().SpBtnEdit->click();
  ui().EditCityName->setText("London town");
  ui().BtnEditOk->click();
  EXPECT_EQ(form->Zones().Zone(3), "Europe/London");
  EXPECT_EQ(StoredLink(3), "Europe/London|London town");

  ui().SpBtnEdit->click();
  ui().SpinEditCityHour->stepBy(1);
  EXPECT_EQ(ui().EditZone->text(), "");
  EXPECT_EQ(ui().EditZone->accessibleDescription(),
            "Follows no zone: the offset and daylight saving are kept as set");
  ui().BtnEditOk->click();
  EXPECT_FALSE(form->Zones().Follows(3));
  EXPECT_EQ(StoredLink(3), "");
  EXPECT_EQ(form->Cell(2, 3), "00:00") << "the table's own arithmetic: UTC 23:00 plus one hour";

  // Emptying the field by hand ends it too.
  SelectRow(4);
  ui().SpBtnEdit->click();
  ui().EditZone->setFocus();
  ui().EditZone->selectAll();
  QTest::keyClick(ui().EditZone, Qt::Key_Delete);
  ui().BtnEditOk->click();
  EXPECT_FALSE(form->Zones().Follows(4));
}

// A table whose local zone is not the machine's says so in the window, and
// its one step makes slot 0 follow the machine's zone and saves it.
TEST_F(Following, LocalZoneThatIsNotTheMachines) {
  TCityTable t;
  FillDefaultTable(t);
  SaveTable(t, "Kelvorane.tab");  // an existing table: nothing follows a zone
  machineZone = "Europe/Berlin";
  now = EncodeDateTime(2026, 12, 22, 9, 0, 30);
  Start().SlideIn();
  EXPECT_TRUE(desktop.errors.isEmpty()) << "no box at start-up";
  QLabel* label = ui().LabelLocalZone;
  ASSERT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), "Not this computer's zone");
  EXPECT_EQ(label->toolTip(), "Local zone differs from this computer's: Local Setup has UTC+10, this computer UTC+1.");
  EXPECT_EQ(ui().BtnFollowMachine->accessibleName(), "Use this computer's zone, UTC+1");
  // The table's arithmetic from Brisbane's +10: UTC nine hours off.
  EXPECT_EQ(Row(1), (QStringList{"Tue", "09:00", " "}));

  ui().BtnFollowMachine->click();
  EXPECT_TRUE(label->isHidden());
  EXPECT_TRUE(ui().BtnFollowMachine->isHidden());
  EXPECT_EQ(Row(1), (QStringList{"Tue", "18:00", " "}));  // UTC 08:00, Sydney by the table's +10
  const TCityEntry local = RecordAt(dir.file("Kelvorane.tab"), 0);
  EXPECT_EQ(local.Name, "Brisbane Local");
  EXPECT_EQ(local.OffsetHours, 1);
  EXPECT_EQ(local.DstMode, 2);
  EXPECT_EQ(StoredLink(0), "Machine|Brisbane Local");

  Stop();
  Start().SlideIn();  // the next start follows the machine as well
  EXPECT_TRUE(ui().LabelLocalZone->isHidden());
  EXPECT_EQ(form->Zones().Zone(0), MachineZoneId);
}

}  // namespace
}  // namespace kel::test
