/*
 * Drives the city editor panel through its widgets as a user would, and checks what OK, Cancel and
 * dismissal leave behind. A test first saves a table if it needs a special one, then starts the
 * form, slides it in, opens the editor on a slot and changes fields. Results are compared in up to
 * three places that have to agree: the table in memory, the record in Kelvorane.tab and the grid's
 * cells. The fixture's clock stands at Tuesday 09:00:30 in a +10 zone, so UTC is Monday 23:00:30,
 * and the expected times are worked out from that. Two parameterised suites cover stored values
 * out of range and names the table cannot hold.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "cityentry.h"
#include "codepage.h"
#include "fakes.h"
#include "tablefile.h"
#include "ui_Main.h"

namespace kel::test {
namespace {

// ui() and the helpers built on it reach through the form, so Start() has to run before them.
// Slots and grid rows share their numbers from 1 on; slot 0, the local zone, has no row of its
// own.
class Editor : public AppTest {
 protected:
  Ui::TForm1& ui() { return form->Form(); }
  // isHidden tells whether the panel itself was hidden, whatever the state of the windows around
  // it; isVisible would also depend on those.
  bool PanelOpen() { return !ui().PanelEdit->isHidden(); }
  bool AutoFieldsShown() { return !ui().PanelAutoDST->isHidden(); }
  // Reads the file anew, so it shows what was really saved and not what the program holds in
  // memory.
  TCityEntry FileRecord(int slot) { return RecordAt(dir.file("Kelvorane.tab"), slot); }
  // The grid widget counts its rows from 0, the slots behind them from 1: row 3 is the widget's
  // row 2.
  void SelectRow(int row) { ui().StringGrid1->setCurrentCell(row - 1, 0); }
};

TEST_F(Editor, LocalSetupOpensSlotZero) {
  Start().SlideIn();
  SelectRow(3);
  ui().SpBtnSetup->click();
  EXPECT_TRUE(PanelOpen());
  EXPECT_EQ(ui().PanelEditTitle->text(), "Setup Local Timezone");
  // Setup edits slot 0 but must not move the selection: row 3, chosen before, is still the
  // selected row.
  EXPECT_EQ(state.EditIndex, 0);
  EXPECT_EQ(state.SelectedRow, 3);
  EXPECT_EQ(ui().EditCityName->text(), "Brisbane Local");
  EXPECT_EQ(ui().SpinEditCityHour->Value(), 10);
  EXPECT_EQ(ui().SpinEditCityMinute->Value(), 0);
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 0);
  EXPECT_EQ(ui().cbDstAutoStartMonth->currentText(), "Jan");
  EXPECT_FALSE(AutoFieldsShown());
}

TEST_F(Editor, EditCityOpensTheSelectedRow) {
  Start().SlideIn();
  ui().SpBtnEdit->click();  // nothing selected since start-up: row 1
  EXPECT_EQ(ui().PanelEditTitle->text(), "Edit Table Entry #1");
  EXPECT_EQ(ui().EditCityName->text(), "Sydney");
  ui().BtnEditCancel->click();
  EXPECT_FALSE(PanelOpen());

  QTableWidget* grid = ui().StringGrid1;
  // The model's row 2 is slot 3, London. The cell is taken from column 1, so a double click beside
  // the name has to open the editor too. visualRect answers in the viewport's coordinates, hence
  // the mouse events go to the viewport and not to the grid.
  const QRect cell = grid->visualRect(grid->model()->index(2, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(state.SelectedRow, 3);
  EXPECT_EQ(ui().PanelEditTitle->text(), "Edit Table Entry #3");
  EXPECT_EQ(ui().EditCityName->text(), "London");
}

TEST_F(Editor, AutoShowsTheDateFieldsAndKeepsThemWhileHidden) {
  Start().SlideIn();
  ui().SpBtnEdit->click();
  ui().RadioGroupDstAuto->click();
  EXPECT_TRUE(AutoFieldsShown());
  // The month boxes count from 0 and the table from 1: index 9 is stored as month 10, index 2 as
  // month 3.
  ui().cbDstAutoStartMonth->setCurrentIndex(9);
  ui().SpinEditDstAutoStartDay->SetValue(27);
  ui().cbDstAutoEndMonth->setCurrentIndex(2);
  ui().SpinEditDstAutoEndDay->SetValue(30);
  ui().RadioGroupDstOn->click();
  EXPECT_FALSE(AutoFieldsShown());
  // The last choice is off, stored as mode 0, yet the dates entered under auto must still reach
  // the table: hiding the fields neither clears them nor keeps OK from storing them.
  ui().RadioGroupDstOff->click();
  EXPECT_FALSE(AutoFieldsShown());
  ui().BtnEditOk->click();
  const TCityEntry& e = state.CityTable[1];
  EXPECT_EQ(e.DstMode, 0);
  EXPECT_EQ(std::vector({e.DstStartMonth, e.DstStartDay, e.DstEndMonth, e.DstEndDay}), std::vector({10, 27, 3, 30}));
}

// What a stored slot shows in the editor and what OK stores back unchanged.
struct ClampCase {
  // Also the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  // Changes a default slot into the one the file holds before start-up.
  std::function<void(TCityEntry&)> stored;
  // States only the difference OK makes; an empty function demands that the slot comes back
  // exactly as stored.
  std::function<void(TCityEntry&)> afterOk;  // applied to the stored slot
  // Whether the date fields show when the editor opens, before anything is clicked.
  bool autoShown;
};

// GoogleTest finds this by the type's namespace and prints the label in place of the raw bytes of
// the struct.
void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.what; }

class EditorClamp : public Editor, public testing::WithParamInterface<ClampCase> {};

TEST_P(EditorClamp, OpenThenOk) {
  TCityTable table = DefaultTable();
  GetParam().stored(table[1]);
  // The table has to be on disk before Start(), so that the form opens with it. The bare file name
  // works because the fixture makes its temporary folder the current directory.
  SaveTable(table, "Kelvorane.tab");
  Start().SlideIn();
  ui().SpBtnEdit->click();
  EXPECT_EQ(AutoFieldsShown(), GetParam().autoShown);
  ui().BtnEditOk->click();
  // The expectation starts from the slot as stored, so a field that OK changes without being named
  // in the case fails the comparison, in memory or in the file.
  TCityEntry expected = table[1];
  GetParam().afterOk(expected);
  EXPECT_EQ(state.CityTable[1], expected);
  EXPECT_EQ(FileRecord(1), expected);
}

// Numbers out of range go to the nearest bound: 30 hours become 24, day 40 becomes 31. A month is
// different: 13 has no item in the box and is stored as 0, not as 12, and a stored 0 stays 0. Mode
// 5 becomes 2, which is auto, so that case alone opens with the date fields shown; a negative mode
// becomes -1. The function at the end makes each label the test's name.
INSTANTIATE_TEST_SUITE_P(
    Stored, EditorClamp,
    testing::Values(
        ClampCase{"hours_above", [](auto& e) { e.OffsetHours = 30; }, [](auto& e) { e.OffsetHours = 24; }, false},
        ClampCase{"hours_below", [](auto& e) { e.OffsetHours = -99; }, [](auto& e) { e.OffsetHours = -24; }, false},
        ClampCase{"minutes_above", [](auto& e) { e.OffsetMinutes = 60; }, [](auto& e) { e.OffsetMinutes = 45; }, false},
        ClampCase{"minutes_below", [](auto& e) { e.OffsetMinutes = -99; }, [](auto& e) { e.OffsetMinutes = -45; }, false},
        // Every quarter hour the box offers, and a minute no arrow reaches,
        // survive an OK that left the box alone.
        ClampCase{"minutes_45", [](auto& e) { e.OffsetMinutes = 45; }, [](auto&) {}, false},
        ClampCase{"minutes_minus_45", [](auto& e) { e.OffsetMinutes = -45; }, [](auto&) {}, false},
        ClampCase{"minutes_between_steps", [](auto& e) { e.OffsetMinutes = 20; }, [](auto&) {}, false},
        ClampCase{"mode_above_two", [](auto& e) { e.DstMode = 5; }, [](auto& e) { e.DstMode = 2; }, true},
        ClampCase{"mode_negative", [](auto& e) { e.DstMode = -3; }, [](auto& e) { e.DstMode = -1; }, false},
        ClampCase{"month_thirteen", [](auto& e) { e.DstStartMonth = 13; }, [](auto& e) { e.DstStartMonth = 0; }, false},
        ClampCase{"month_zero", [](auto& e) { e.DstEndMonth = 0; }, [](auto& e) { e.DstEndMonth = 0; }, false},
        ClampCase{"day_zero", [](auto& e) { e.DstStartDay = 0; }, [](auto& e) { e.DstStartDay = 1; }, false},
        ClampCase{"day_above", [](auto& e) { e.DstEndDay = 40; }, [](auto& e) { e.DstEndDay = 31; }, false}),
    [](const testing::TestParamInfo<ClampCase>& param) { return std::string(param.param.what); });

TEST_F(Editor, SpinBoxTyping) {
  Start().SlideIn();
  ui().SpBtnEdit->click();
  // Hours and minutes cannot be typed, only stepped; the day box further down does take typing.
  EXPECT_TRUE(ui().SpinEditCityHour->findChild<QLineEdit*>()->isReadOnly());
  EXPECT_TRUE(ui().SpinEditCityMinute->findChild<QLineEdit*>()->isReadOnly());
  // The minute box's arrows go by quarter hours, from a minute between them
  // to the next one, and stop at the bounds.
  struct Arrow {
    // Starting value, arrow presses (negative for down) and the value expected. From 20 one press
    // up gives 30 and one down gives 15, not 35 or 5. From 40 two presses reach 45 with the first
    // and stay there with the second.
    int from, steps, to;
  } arrows[] = {{0, 1, 15}, {30, 1, 45}, {45, 1, 45}, {-30, -1, -45}, {-45, -1, -45},
                {20, 1, 30}, {20, -1, 15}, {-20, 1, -15}, {-20, -1, -30}, {40, 2, 45}};
  TSpinEdit* minute = ui().SpinEditCityMinute;
  for (const Arrow& a : arrows) {
    minute->SetValue(a.from);
    minute->stepBy(a.steps);
    EXPECT_EQ(minute->Value(), a.to) << a.from << " by " << a.steps;
  }

  TSpinEdit* day = ui().SpinEditDstAutoStartDay;
  QLineEdit* text = day->findChild<QLineEdit*>();
  EXPECT_FALSE(text->isReadOnly());
  // Typed text may pass the bound for the moment; the focus leaving the box is what brings both
  // value and text back to 31.
  text->setText("45");
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(day, &out);
  EXPECT_EQ(day->Value(), 31);
  EXPECT_EQ(text->text(), "31");
  text->setText("");
  // No focus event is sent here: Value() itself has to cope with the empty text.
  EXPECT_EQ(day->Value(), 1) << "a text that is not a number reads as the lower bound";
}

TEST_F(Editor, OkWritesTheSlotSelectedWhenClicked) {
  Start().SlideIn();
  ui().SpBtnEdit->click();  // Sydney, row 1
  ui().EditCityName->setText("Tokyo");
  ui().SpinEditCityHour->SetValue(9);
  ui().StringGrid1->setFocus();
  // The key moves the selection from row 1 to row 2 with the editor open. EditIndex follows it,
  // while the fields keep what was typed for Tokyo.
  QTest::keyClick(ui().StringGrid1, Qt::Key_Down);  // the grid still has the focus
  EXPECT_EQ(state.EditIndex, 2);
  ui().BtnEditOk->click();
  // The slot the editor was opened on stays untouched; the edit lands in the slot selected at the
  // time of OK.
  EXPECT_EQ(state.CityTable[1].Name, "Sydney");
  EXPECT_EQ(state.CityTable[2].Name, "Tokyo");
  EXPECT_EQ(state.CityTable[2].OffsetHours, 9);
  EXPECT_EQ(form->Cell(0, 2), "Tokyo");
  // UTC 23:00 + 9, and an hour of daylight saving by Sydney's dates, which
  // its slot opened with.
  EXPECT_EQ(form->Cell(2, 2), "09:00");
  EXPECT_FALSE(form->Zones().Follows(2)) << "the hour set by hand ended the following";
}

TEST_F(Editor, OkUpdatesGridAndFile) {
  Start().SlideIn();
  SelectRow(5);  // an empty listed row
  ui().SpBtnEdit->click();
  ui().EditCityName->setText("St. John's, Newfoundland");
  ui().SpinEditCityHour->SetValue(-3);
  ui().SpinEditCityMinute->SetValue(-30);
  ui().RadioGroupDstAuto->click();
  ui().cbDstAutoStartMonth->setCurrentIndex(2);
  ui().SpinEditDstAutoStartDay->SetValue(8);
  ui().cbDstAutoEndMonth->setCurrentIndex(10);
  ui().SpinEditDstAutoEndDay->SetValue(1);
  ui().BtnEditOk->click();
  EXPECT_FALSE(PanelOpen());
  EXPECT_TRUE(form->Timer().isActive());
  EXPECT_EQ(form->Cell(0, 5), "St. John's, Newfoundland");
  // UTC is Monday 23:00 and the offset -3:30, so the row reads Monday 19:30. December lies outside
  // 8 March to 1 November, so auto adds no hour.
  EXPECT_EQ(form->Cell(1, 5), "Mon");
  EXPECT_EQ(form->Cell(2, 5), "19:30");
  // A row with a city holds a single space here; a row whose name was cleared holds an empty text.
  EXPECT_EQ(form->Cell(3, 5), " ");
  TCityEntry expected;
  expected.Name = "St. John's, Newfoundland";
  expected.OffsetHours = -3;
  expected.OffsetMinutes = -30;
  expected.DstMode = 2;
  expected.DstStartMonth = 3, expected.DstStartDay = 8, expected.DstEndMonth = 11, expected.DstEndDay = 1;
  EXPECT_EQ(FileRecord(5), expected);
  // 33 records of 60 bytes: saving one slot leaves a file of the whole table's size.
  EXPECT_EQ(std::filesystem::file_size(dir.file("Kelvorane.tab")), 1980u);
}

// The name box holds only what the table can store: the rest never appears,
// whether typed, pasted or set, so what the user sees is what is saved.
TEST_F(Editor, NamesAreStoredAsTheTableHoldsThem) {
  Start().SlideIn();
  ui().SpBtnEdit->click();
  QLineEdit* name = ui().EditCityName;
  name->clear();
  // One key event per character, as a keyboard layout or input method sends them.
  const QString typed = QString::fromUtf8("K\u00F6ln \u6771\u4EAC \U0001F600!");
  for (qsizetype i = 0; i < typed.size(); ++i) {
    // An emoji takes two UTF-16 units. Both go in one event, and the index then skips the second,
    // so that no half of a pair is sent by itself.
    const qsizetype n = typed[i].isHighSurrogate() ? 2 : 1;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed.mid(i, n));
    QCoreApplication::sendEvent(name, &press);
    i += n - 1;
  }
  // Two spaces stay together: the one before the Japanese characters and the one after them. Only
  // the characters that cannot be stored go.
  EXPECT_EQ(name->text(), QString::fromUtf8("K\u00F6ln  !"));
  EXPECT_EQ(name->cursorPosition(), name->text().size());
  name->setCursorPosition(1);
  name->insert(QString::fromUtf8("\u20AC\u0100\u00E9"));  // as a paste inserts
  // Of the three characters inserted at position 1, the euro sign and the é are kept and the Ā is
  // dropped, so the cursor ends at 3.
  EXPECT_EQ(name->text(), QString::fromUtf8("K\u20AC\u00E9\u00F6ln  !"));
  EXPECT_EQ(name->cursorPosition(), 3);
  name->setText(QString::fromUtf8("Z\u00FCrich \u6771\u4EAC and a name that goes on and on"));
  ui().BtnEditOk->click();
  // 30 bytes, with ü as the single byte FC. Dropped characters take up no room: the cut comes
  // after 30 kept characters, not after 30 entered ones.
  const std::string stored = "Z\xFCrich  and a name that goes o";
  EXPECT_EQ(state.CityTable[1].Name, stored);
  EXPECT_EQ(FileRecord(1).Name, stored);
  EXPECT_EQ(form->Cell(0, 1), QString::fromUtf8("Z\u00FCrich  and a name that goes o"));
}

// What the table cannot hold is named under the name box and in its tip as
// soon as the box drops it; OK on a name that dropping left blank keeps the
// city's own name.
struct DroppedNameCase {
  const char* what;
  const char* entered;  // over the whole of "Sydney", as a paste
  const char* notice;   // told in full; none when empty
  std::string stored;   // the name's bytes after OK
};

void PrintTo(const DroppedNameCase& c, std::ostream* os) { *os << c.what; }

class EditorDroppedName : public Editor, public testing::WithParamInterface<DroppedNameCase> {};

TEST_P(EditorDroppedName, NoticeThenOk) {
  const DroppedNameCase& c = GetParam();
  Start().SlideIn();
  ui().SpBtnEdit->click();
  QLineEdit* name = ui().EditCityName;
  QLabel* notice = ui().lblNameNotKept;
  name->selectAll();
  name->insert(QString::fromUtf8(c.entered));
  EXPECT_EQ(notice->isHidden(), *c.notice == '\0');
  // The accessible name and the tip carry the whole notice even where the label has to shorten it.
  EXPECT_EQ(notice->accessibleName(), QString::fromUtf8(c.notice));
  EXPECT_EQ(name->toolTip(), QString::fromUtf8(c.notice));
  if (!notice->isHidden()) {
    // The visible text has to fit the label. When shortened it ends in an ellipsis, so its last
    // character is taken off before it is compared with the start of the full notice; a text shown
    // whole passes the same check.
    EXPECT_LE(notice->fontMetrics().horizontalAdvance(notice->text()), notice->width()) << notice->text().toStdString();
    EXPECT_TRUE(QString::fromUtf8(c.notice).startsWith(notice->text().chopped(1))) << notice->text().toStdString();
  }
  ui().BtnEditOk->click();
  EXPECT_EQ(state.CityTable[1].Name, c.stored);
  EXPECT_EQ(FileRecord(1).Name, c.stored);
  // The stored bytes are Windows-1252 and are converted before they are compared with the grid's
  // Unicode text.
  EXPECT_EQ(form->Cell(0, 1), QString::fromStdString(Cp1252ToUtf8(c.stored)));
}

// In "mixed" the text left is not blank, so it replaces Sydney, trailing space included. In
// "runs_apart" the two dropped runs are named with a space between them, while the letters around
// them close up to "Abc". "storable" is the case without a notice: ü and the euro sign each fit in
// one byte, FC and 80.
INSTANTIATE_TEST_SUITE_P(
    Names, EditorDroppedName,
    testing::Values(
        DroppedNameCase{"japanese", "\u6771\u4EAC", "Cannot keep: \u6771\u4EAC", "Sydney"},
        DroppedNameCase{"arabic", "\u0627\u0644\u0642\u0627\u0647\u0631\u0629",
                        "Cannot keep: \u0627\u0644\u0642\u0627\u0647\u0631\u0629", "Sydney"},
        // The space is kept: a blank name is no name either.
        DroppedNameCase{"hebrew_with_space", "\u05EA\u05DC \u05D0\u05D1\u05D9\u05D1",
                        "Cannot keep: \u05EA\u05DC \u05D0\u05D1\u05D9\u05D1", "Sydney"},
        DroppedNameCase{"mixed", "Z\u00FCrich \u6771\u4EAC", "Cannot keep: \u6771\u4EAC", "Z\xFCrich "},
        DroppedNameCase{"runs_apart", "A\U0001F600b\u6771\u4EACc", "Cannot keep: \U0001F600 \u6771\u4EAC", "Abc"},
        DroppedNameCase{"too_long_to_show",
                        "\u05D9\u05E8\u05D5\u05E9\u05DC\u05D9\u05DD \u05EA\u05DC \u05D0\u05D1\u05D9\u05D1"
                        " \u05D7\u05D9\u05E4\u05D4 \u05D1\u05D0\u05E8 \u05E9\u05D1\u05E2",
                        "Cannot keep: \u05D9\u05E8\u05D5\u05E9\u05DC\u05D9\u05DD \u05EA\u05DC \u05D0\u05D1\u05D9\u05D1"
                        " \u05D7\u05D9\u05E4\u05D4 \u05D1\u05D0\u05E8 \u05E9\u05D1\u05E2",
                        "Sydney"},
        DroppedNameCase{"storable", "Z\u00FCrich \u20AC", "", "Z\xFCrich \x80"}),
    [](const testing::TestParamInfo<DroppedNameCase>& param) { return std::string(param.param.what); });

TEST_F(Editor, NoticeLastsUntilAChangeKeepsEverything) {
  Start().SlideIn();
  ui().SpBtnEdit->click();
  QLineEdit* name = ui().EditCityName;
  QLabel* notice = ui().lblNameNotKept;
  name->setFocus();
  name->selectAll();
  // One key event per character, as an input method may send them: the
  // notice gathers them.
  for (const char* typed : {"\u6771", "\u4EAC"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
    QCoreApplication::sendEvent(name, &press);
  }
  EXPECT_EQ(name->text(), "");
  // The second dropped character is added to the first; a notice that told only the latest drop
  // would show one character here.
  EXPECT_EQ(notice->text(), QString::fromUtf8("Cannot keep: \u6771\u4EAC"));
  // Looking at the text again, as Qt does when the box loses the focus, is no change.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(name, &out);
  EXPECT_TRUE(name->hasAcceptableInput());
  EXPECT_FALSE(notice->isHidden());
  // A change that drops nothing ends the notice, and the tip goes with it.
  QTest::keyClicks(name, "T");
  EXPECT_TRUE(notice->isHidden());
  EXPECT_EQ(name->toolTip(), "");

  // Raises the notice once more, so that Cancel leaves the panel with one that the next opening
  // has to clear.
  name->insert(QString::fromUtf8("\u6771\u4EAC"));
  EXPECT_FALSE(notice->isHidden());
  ui().BtnEditCancel->click();
  ui().SpBtnEdit->click();
  EXPECT_TRUE(notice->isHidden()) << "the editor opened again tells nothing of the last edit";
  EXPECT_EQ(name->toolTip(), "");
}

// Only a name that dropping left blank is kept: one cleared on purpose after
// a drop empties the slot as any cleared name does.
TEST_F(Editor, NameClearedAfterADropEmptiesTheSlot) {
  Start().SlideIn();
  ui().SpBtnEdit->click();
  QLineEdit* name = ui().EditCityName;
  // Moves the cursor to the end without selecting, so the insertion adds to "Sydney" and does not
  // replace it. Everything inserted is dropped and the name stays whole, not blank.
  name->end(false);
  name->insert(QString::fromUtf8("\u6771\u4EAC"));
  EXPECT_EQ(name->text(), "Sydney");
  EXPECT_FALSE(ui().lblNameNotKept->isHidden());
  name->selectAll();
  // Deleting drops nothing, so it ends the notice and the blank name counts as meant. OK then
  // stores an empty name, where a name left blank by dropping would have kept "Sydney".
  name->del();
  EXPECT_TRUE(ui().lblNameNotKept->isHidden());
  ui().BtnEditOk->click();
  EXPECT_EQ(state.CityTable[1].Name, "");
  EXPECT_EQ(FileRecord(1).Name, "");
}

// A stored negative mode selects no item, also after a slot whose mode was
// selected; OK then stores -1.
TEST_F(Editor, NegativeModeAfterACheckedOne) {
  TCityTable table = DefaultTable();
  // Slot 1 is opened first so that an item is checked; opening slot 2 then has to clear that
  // choice, not merely leave the group alone.
  table[1].DstMode = 1;
  table[2].DstMode = -3;
  SaveTable(table, "Kelvorane.tab");
  Start().SlideIn();
  ui().SpBtnEdit->click();
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 1);
  ui().BtnEditCancel->click();
  SelectRow(2);
  ui().SpBtnEdit->click();
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), -1);
  EXPECT_FALSE(ui().RadioGroupDstOn->isChecked());
  ui().BtnEditOk->click();
  EXPECT_EQ(FileRecord(2).DstMode, -1);
}

TEST_F(Editor, ClearedNameEmptiesTheRow) {
  Start().SlideIn();
  ui().SpBtnEdit->click();
  ui().EditCityName->clear();
  ui().BtnEditOk->click();
  // Emits the timer's signal at once instead of waiting for a tick: the refresh must not write a
  // day or time back into the emptied row.
  QMetaObject::invokeMethod(&form->Timer(), "timeout", Qt::DirectConnection);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(form->Cell(c, 1), "") << c;
}

TEST_F(Editor, RowBeyondAShortTableShowsNameButNoTime) {
  SaveTable(DefaultTable(), "Kelvorane.tab");
  // Leaves five records of 60 bytes, slots 0 to 4, so slot 10 lies beyond what the file holds at
  // start-up.
  std::filesystem::resize_file("Kelvorane.tab", 5 * 60);
  Start().SlideIn();
  SelectRow(10);
  ui().SpBtnEdit->click();
  ui().EditCityName->setText("Lima");
  ui().BtnEditOk->click();
  EXPECT_EQ(form->Cell(0, 10), "Lima");
  EXPECT_EQ(form->Cell(2, 10), "");
  // The save writes the whole table, so the file grows from 300 bytes back to its full size and
  // slot 10 has a record again.
  EXPECT_EQ(std::filesystem::file_size(dir.file("Kelvorane.tab")), 1980u);
  EXPECT_EQ(FileRecord(10).Name, "Lima");
}

TEST_F(Editor, LocalSetupMovesEveryCity) {
  Start().SlideIn();
  ui().SpBtnSetup->click();
  // The clock still reads 09:00 but now counts as +1, so UTC moves from 23:00 to 08:00 and every
  // city's time moves with it.
  ui().SpinEditCityHour->SetValue(1);
  ui().BtnEditOk->click();
  EXPECT_EQ(form->Cell(0, 1), "Sydney");
  EXPECT_EQ(form->Cell(2, 1), "19:00");  // UTC is now 08:00; Sydney keeps daylight saving
  EXPECT_FALSE(form->Zones().Follows(0)) << "a local zone set by hand follows no zone";
  // New York: 08:00 less 5 hours, with no daylight saving in December.
  EXPECT_EQ(form->Cell(2, 4), "03:00");
  EXPECT_EQ(FileRecord(0).OffsetHours, 1);
}

TEST_F(Editor, CancelAndDismissalLeaveEverythingAlone) {
  Start().SlideIn();
  const auto before = ReadBytes(dir.file("Kelvorane.tab"));
  const TCityTable tableBefore = state.CityTable;
  // The first round leaves by Cancel, the second by the window being dismissed and shown again;
  // neither may store the edit or keep the panel open.
  for (int way = 0; way < 2; ++way) {
    ui().SpBtnEdit->click();
    ui().EditCityName->setText("Nowhere");
    ui().SpinEditCityHour->SetValue(3);
    if (way == 0) {
      ui().BtnEditCancel->click();
    } else {
      form->AppDeactivate();  // Esc, Close or another program activated
      form->SlideIn();
    }
    EXPECT_FALSE(PanelOpen()) << way;
    EXPECT_EQ(form->Cell(0, 1), "Sydney");
  }
  EXPECT_TRUE(state.CityTable == tableBefore);
  // Compared byte for byte, so even a save that changed nothing but a detail of the file would
  // show.
  EXPECT_EQ(ReadBytes(dir.file("Kelvorane.tab")), before);
}

TEST_F(Editor, FailedSaveKeepsTheEditAndTheOldFile) {
  Start().SlideIn();
  // Done after start-up, which has put the table file in place, so that only the save made by OK
  // meets a read-only file.
  chmod("Kelvorane.tab", 0444);
  const auto before = ReadBytes(dir.file("Kelvorane.tab"));
  ui().SpBtnEdit->click();
  ui().EditCityName->setText("Oslo");
  ui().BtnEditOk->click();
  EXPECT_EQ(desktop.errors, QStringList{"File access denied."});
  // The failure is told once and the edit lives on in the table and the grid, while the file keeps
  // its old bytes.
  EXPECT_EQ(state.CityTable[1].Name, "Oslo");
  EXPECT_EQ(form->Cell(0, 1), "Oslo");
  EXPECT_EQ(ReadBytes(dir.file("Kelvorane.tab")), before);
}

}  // namespace
}  // namespace kel::test
