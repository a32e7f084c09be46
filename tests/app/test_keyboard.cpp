// The keyboard and what a screen reader is told: Tab chains, the grid's keys
// and buttons, accessible names and roles of every control.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "about.h"
#include "fakes.h"
#include "rxclock.h"
#include "tablefile.h"
#include "ui_Main.h"
#include "ui_about.h"

namespace kel::test {
namespace {

// These tests drive the started window with synthetic key and mouse events, then read back the
// focus, the stored selection or the accessibility interfaces. Show starts the form, slides it in
// and makes it active; the focus tests depend on that order, because Chain and Focused ask the
// application for its focus widget. A test that needs its own city table saves it before Show,
// since the form reads the file as it starts. Checks of size or of the menu need only Start.
class Keyboard : public AppTest {
 protected:
  Ui::TForm1& ui() { return form->Form(); }
  void Show() {
    Start().SlideIn();

    // Qt reports a focus widget only within the active window, so the Tab chains would have
    // nowhere to start without this.
    QApplication::setActiveWindow(form.get());
  }
  // The focus after each of n presses of Tab (or Shift+Tab).
  QStringList Chain(int n, bool back = false) {
    QStringList names;
    for (int i = 0; i < n; ++i) {
      // Each press goes to whatever holds the focus now, so the walk carries on from where the
      // last press left it.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
      names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none");
    }
    return names;
  }
  QString Focused() const { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"; }
};

TEST_F(Keyboard, MainWindowStartsOnTheGrid) {
  Show();
  EXPECT_EQ(Focused(), QString("StringGrid1"));
  // The two radio buttons are one stop, as a group is.
  EXPECT_EQ(Chain(4), (QStringList{"BtnClose", "rb24hr", "StringGrid1", "BtnClose"}));
  // The four presses above ended on BtnClose after one full round of three stops, so one more
  // reaches the radio pair.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(Focused(), QString("rb24hr"));
  QTest::keyClick(ui().rb24hr, Qt::Key_Down);  // arrows move within the pair
  EXPECT_TRUE(ui().rb12hr->isChecked());
}

// One daylight saving mode and the Tab stops the editor should then have: five stops for modes 0
// and 1, nine for mode 2.
struct ModeCase {
  int mode;
  const char* group;   // the radio button that is the group's stop
  bool autoFields;     // month and day fields follow
};

class EditorTabs : public Keyboard, public testing::WithParamInterface<ModeCase> {};

// Walks the editor forward from OK and then back again. Only the chosen radio button of the mode
// group may take the focus, so the expected name changes with the mode.
TEST_P(EditorTabs, OneStopForTheModeGroup) {
  TCityTable table = DefaultTable();
  // Index 1 is the first listed city, the row selected at start and so the one the edit button
  // opens.
  table[1].DstMode = GetParam().mode;
  SaveTable(table, "Kelvorane.tab");
  Show();
  ui().SpBtnEdit->click();
  // A fixed starting point: the first Tab from OK must land on Cancel.
  ui().BtnEditOk->setFocus();
  QStringList forward = {"BtnEditCancel", "EditCityName", "SpinEditCityHour", "SpinEditCityMinute", GetParam().group};
  if (GetParam().autoFields) forward << "cbDstAutoStartMonth" << "SpinEditDstAutoStartDay" << "cbDstAutoEndMonth" << "SpinEditDstAutoEndDay";
  QStringList chain = Chain(static_cast<int>(forward.size()));
  for (QString& name : chain) name.remove("qt_spinbox_lineedit");
  EXPECT_EQ(chain, forward);
  QStringList back = Chain(static_cast<int>(forward.size()) - 1, true);
  // The backward walk starts on the last forward stop, which is therefore skipped. In mode 0, five
  // presses forward end on the radio button and four back end on BtnEditCancel.
  QStringList expectedBack(forward.rbegin() + 1, forward.rend());
  EXPECT_EQ(back, expectedBack);
}

INSTANTIATE_TEST_SUITE_P(Modes, EditorTabs,
                         testing::Values(ModeCase{0, "RadioGroupDstOff", false}, ModeCase{1, "RadioGroupDstOn", false},
                                         ModeCase{2, "RadioGroupDstAuto", true}));

TEST_F(Keyboard, ArrowsMoveWithinTheModeGroup) {
  Show();
  ui().SpBtnEdit->click();
  ui().RadioGroupDstOff->click();
  ui().RadioGroupDstOff->setFocus();
  QTest::keyClick(ui().RadioGroupDstOff, Qt::Key_Right);
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 1);
  // The first arrow moved the focus along with the choice, so this key goes to the new focus
  // widget and not to the Off button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(ui().RadioGroupDst->ItemIndex(), 2);
  EXPECT_FALSE(ui().PanelAutoDST->isHidden());
}

TEST_F(Keyboard, OnlyTheLeftButtonSelectsARow) {
  Show();
  QTableWidget* grid = ui().StringGrid1;
  // Model rows count from 0 and SelectedRow from 1, so index 2 is row 3. The rectangle is in
  // viewport coordinates, which is why the mouse events go to the viewport.
  const QPoint row3 = grid->visualRect(grid->model()->index(2, 0)).center();
  QTest::mousePress(grid->viewport(), Qt::RightButton, {}, row3);
  QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, row3);
  // The program's own selection and Qt's current cell are both checked, as a right press must move
  // neither.
  EXPECT_EQ(state.SelectedRow, 1);
  EXPECT_EQ(grid->currentRow(), 0);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row3);
  EXPECT_EQ(state.SelectedRow, 3);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(state.SelectedRow, 4);
}

TEST_F(Keyboard, EnterOnARowOpensTheEditor) {
  Show();
  QTest::keyClick(ui().StringGrid1, Qt::Key_Down);
  QTest::keyClick(ui().StringGrid1, Qt::Key_Return);
  EXPECT_FALSE(ui().PanelEdit->isHidden());
  EXPECT_EQ(ui().PanelEditTitle->text(), "Edit Table Entry #2");
  EXPECT_EQ(ui().EditCityName->text(), "Rome");
}

// Captions and fields show their whole text within their fixed geometry.
TEST_F(Keyboard, TextsFitTheirControls) {
  Start();
  for (QRadioButton* rb : {ui().rb24hr, ui().rb12hr}) {
    // The window is never shown here, so the style and final font have to be applied by hand
    // before measuring.
    rb->ensurePolished();
    QStyleOptionButton opt;
    opt.initFrom(rb);
    opt.text = rb->text();
    // The contents start right of the round indicator. If they began at 16, a caption up to 25
    // wide would still fit the 41 pixels.
    const QRect contents = rb->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, rb);
    EXPECT_LE(contents.left() + rb->fontMetrics().horizontalAdvance(rb->text()), rb->width()) << rb->text().toStdString();
    EXPECT_EQ(rb->size(), QSize(41, 17));
  }
  TAboutBox about(windows);
  for (QLineEdit* field : {about.Form().Email, about.Form().Author}) {
    EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->text()), field->width() - 5) << field->text().toStdString();
    // A line edit scrolls to keep its cursor in view; at position 0 the text shows from its
    // beginning.
    EXPECT_EQ(field->cursorPosition(), 0);
  }
  EXPECT_EQ(about.Form().Email->geometry(), QRect(140, 107, 117, 18));
}

// Qt keeps the interface in its own cache, so callers must not delete it.
QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Lists direct children only. A child without an interface or object becomes "?", so the count
// still matches.
QStringList ChildNames(QAccessibleInterface* parent) {
  QStringList names;
  for (int i = 0; i < parent->childCount(); ++i) {
    QAccessibleInterface* c = parent->child(i);
    names << (c && c->object() ? c->object()->objectName() : "?");
  }
  return names;
}

// Every control has the name a screen reader reads and the role it announces.
TEST_F(Keyboard, NamesAndRoles) {
  Show();
  ui().SpBtnEdit->click();
  ui().RadioGroupDstAuto->click();
  struct Case {
    const char* object;
    QAccessible::Role role;
    const char* name;
  } cases[] = {
      {"StringGrid1", QAccessible::Table, "World Time Reference"},
      {"BtnClose", QAccessible::Button, "Close"},
      {"rb24hr", QAccessible::RadioButton, "24hr"},
      {"rb12hr", QAccessible::RadioButton, "12hr"},
      {"SpBtnSetup", QAccessible::Button, "Local Setup"},
      {"SpBtnEdit", QAccessible::Button, "Edit City"},
      {"RxClock1", QAccessible::Graphic, "Clock"},
      {"EditCityName", QAccessible::EditableText, "City Name"},
      {"SpinEditCityHour", QAccessible::SpinBox, "Time Zone Offset hrs."},
      {"SpinEditCityMinute", QAccessible::SpinBox, "Time Zone Offset mins."},
      {"RadioGroupDst", QAccessible::Grouping, "Daylight Savings Control"},
      {"RadioGroupDstOff", QAccessible::RadioButton, "Off"},
      {"RadioGroupDstOn", QAccessible::RadioButton, "On"},
      {"RadioGroupDstAuto", QAccessible::RadioButton, "Auto"},
      {"cbDstAutoStartMonth", QAccessible::ComboBox, "Daylight Savings Starts : Month"},
      {"SpinEditDstAutoStartDay", QAccessible::SpinBox, "Daylight Savings Starts : Day"},
      {"cbDstAutoEndMonth", QAccessible::ComboBox, "Daylight Savings Ends : Month"},
      {"SpinEditDstAutoEndDay", QAccessible::SpinBox, "Daylight Savings Ends : Day"},
      {"BtnEditOk", QAccessible::Button, "OK"},
      {"BtnEditCancel", QAccessible::Button, "Cancel"},
      {"Label2", QAccessible::StaticText, "World Time Reference"},
      {"Label4", QAccessible::StaticText, "Kelvorane 1.21"},
  };
  for (const auto& c : cases) {
    auto* w = form->findChild<QWidget*>(c.object);
    // Asserted, not expected: the lines below would dereference null.
    ASSERT_NE(w, nullptr) << c.object;
    QAccessibleInterface* iface = Accessible(w);
    ASSERT_NE(iface, nullptr) << c.object;
    EXPECT_EQ(iface->role(), c.role) << c.object;
    EXPECT_EQ(iface->text(QAccessible::Name), QString(c.name)) << c.object;
  }
  // Each label is linked to the control it names.
  QAccessibleInterface* name = Accessible(ui().EditCityName);
  const auto labels = name->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->object(), ui().Label3);
}

// Each list is also checked for controls that must be there, so an empty tree cannot pass.
TEST_F(Keyboard, DecorationStaysOutOfTheTree) {
  Show();
  const QStringList panel = ChildNames(Accessible(form->findChild<QWidget*>("Panel1")));
  for (const char* d : {"Bevel1", "Bevel3", "Bevel4", "Image1", "Label1"}) EXPECT_FALSE(panel.contains(d)) << d;
  EXPECT_TRUE(panel.contains("StringGrid1"));
  EXPECT_TRUE(panel.contains("Label2"));
  const QStringList editor = ChildNames(Accessible(ui().PanelEdit));
  EXPECT_FALSE(editor.contains("Bevel2"));
  EXPECT_TRUE(editor.contains("BtnEditOk"));
  TAboutBox about(windows);
  QAccessibleInterface* box = Accessible(&about);
  EXPECT_EQ(box->role(), QAccessible::Dialog);
  EXPECT_EQ(box->text(QAccessible::Name), "About...");
  const QStringList contents = ChildNames(box);
  for (const char* d : {"Bevel1", "Bevel2", "ProgramIcon"}) EXPECT_FALSE(contents.contains(d)) << d;
  EXPECT_TRUE(contents.contains("ProductName"));
  EXPECT_TRUE(contents.contains("BitBtn1"));
}

TEST_F(Keyboard, GridCellsReadAsWords) {
  TCityTable table = DefaultTable();
  // Mode 1 keeps daylight saving on even in December: Rome's 00:00 becomes 01:00, 8 hours behind
  // the local 09:00.
  table[2].DstMode = 1;
  SaveTable(table, "Kelvorane.tab");
  Show();
  QAccessibleTableInterface* grid = Accessible(ui().StringGrid1)->tableInterface();
  ASSERT_NE(grid, nullptr);
  // cellAt takes row then column and leaves out the title row, while Cell takes column then row
  // and counts it: cellAt(1, 3) is Cell(3, 2).
  EXPECT_EQ(grid->cellAt(1, 0)->text(QAccessible::Name), "Rome");
  EXPECT_EQ(grid->cellAt(1, 2)->text(QAccessible::Name), "01:00");
  // The mark in words, and how the city stands from here (Brisbane, 09:00).
  EXPECT_EQ(grid->cellAt(1, 3)->text(QAccessible::Name), "daylight saving, 8 hours behind, outside working hours");
  EXPECT_EQ(grid->cellAt(0, 3)->text(QAccessible::Name), "standard time, same time");
  EXPECT_EQ(form->Cell(3, 2), "*");  // drawn as before
  EXPECT_EQ(form->Cell(3, 1), " ");
}

TEST_F(Keyboard, ClockTellsTheTimeWhenAsked) {
  Show();
  QAccessibleInterface* clock = Accessible(form->findChild<TRxClock*>("RxClock1"));
  EXPECT_EQ(clock->text(QAccessible::Description), "09:00:30");
  // No tick comes between the two readings, so the new time must be fetched when asked for, not
  // kept from the last drawing.
  now = EncodeDateTime(2026, 12, 22, 17, 45, 5);
  EXPECT_EQ(clock->text(QAccessible::Value), "17:45:05");
}

// Qt leaves popups out of the application's children; the open menu is
// listed, with its items.
TEST_F(Keyboard, OpenMenuIsInTheTree) {
  Start();
  QAccessibleInterface* app = Accessible(qApp);
  // Searches the list afresh at each call, because the menu joins it on opening and leaves it on
  // closing; null means not listed.
  auto menuChild = [&]() -> QAccessibleInterface* {
    for (int i = 0; i < app->childCount(); ++i) {
      if (app->child(i) && app->child(i)->object() == form->ContextMenu()) return app->child(i);
    }
    return nullptr;
  };
  EXPECT_EQ(menuChild(), nullptr);
  // Unlike exec, popup returns at once, so the tree can be examined while the menu is open.
  form->ContextMenu()->popup(QPoint(100, 100));
  QAccessibleInterface* menu = menuChild();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
  // The lookup must work both ways: indexOfChild gives -1 for an interface the application does
  // not count as its child.
  EXPECT_GE(app->indexOfChild(menu), 0);
  QStringList items;
  for (int i = 0; i < menu->childCount(); ++i) items << menu->child(i)->text(QAccessible::Name);
  EXPECT_EQ(items, (QStringList{"Kelvorane", "Readme.txt", "About...", "Exit..."}));
  form->ContextMenu()->close();
  EXPECT_EQ(menuChild(), nullptr);
}

}  // namespace
}  // namespace kel::test
