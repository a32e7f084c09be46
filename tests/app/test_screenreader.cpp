// What a screen reader reads beyond names and roles, over QAccessible: blank
// rows, the months, the editor's title, the about box, and the keys that
// reach the speed buttons. The news it is sent (the offscreen platform sends
// none) and what Orca makes of it all are tested end to end (test_orca.sh).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "about.h"
#include "fakes.h"
#include "tablefile.h"
#include "ui_Main.h"
#include "ui_about.h"

namespace kel::test {
namespace {

QAccessibleInterface* Accessible(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

class ScreenReader : public AppTest {
 protected:
  Ui::TForm1& ui() { return form->Form(); }
  void Show() {
    Start().SlideIn();
    QApplication::setActiveWindow(form.get());
  }
  QString CellReading(int row, int column) {
    return Accessible(ui().StringGrid1)->tableInterface()->cellAt(row - 1, column)->text(QAccessible::Name);
  }
};

TEST_F(ScreenReader, BlankRowsSayWhichEntryIsEmpty) {
  Show();
  EXPECT_EQ(CellReading(1, 0), "Sydney");
  EXPECT_EQ(CellReading(5, 0), "Entry 5, empty");
  EXPECT_EQ(CellReading(32, 0), "Entry 32, empty");
  // A name written into a blank row replaces the words; clearing one brings them.
  for (auto [row, name, reading] : {std::tuple{5, "Oslo", "Oslo"}, std::tuple{1, "", "Entry 1, empty"}}) {
    ui().StringGrid1->setCurrentCell(row - 1, 0);
    ui().SpBtnEdit->click();
    ui().EditCityName->setText(name);
    ui().BtnEditOk->click();
    EXPECT_EQ(CellReading(row, 0), QString(reading)) << row;
  }
}

// The title is a notification, which a reader says when it is told that it
// shows, without the focus leaving the grid.
TEST_F(ScreenReader, EditorTitleIsANotification) {
  Show();
  ui().StringGrid1->setFocus();
  for (auto [button, title] : {std::pair{ui().SpBtnEdit, "Edit Table Entry #1"}, std::pair{ui().SpBtnSetup, "Setup Local Timezone"}}) {
    button->click();
    QAccessibleInterface* iface = Accessible(ui().PanelEditTitle);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), QString(title));
    EXPECT_EQ(QApplication::focusWidget(), ui().StringGrid1) << title;
  }
}

TEST_F(ScreenReader, MonthListsSayTheirMonth) {
  TCityTable table = DefaultTable();
  table[1].DstMode = 2;
  table[1].DstStartMonth = 3;
  table[1].DstEndMonth = 10;
  SaveTable(table, "Kelvorane.tab");
  Show();
  ui().SpBtnEdit->click();
  for (auto [box, name, month] : {std::tuple{ui().cbDstAutoStartMonth, "Daylight Savings Starts : Month", "Mar"},
                                  std::tuple{ui().cbDstAutoEndMonth, "Daylight Savings Ends : Month", "Oct"}}) {
    QAccessibleInterface* iface = Accessible(box);
    EXPECT_EQ(iface->text(QAccessible::Name), QString(name));
    ASSERT_NE(iface->textInterface(), nullptr) << name;
    EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), QString(month));
    EXPECT_EQ(iface->text(QAccessible::Value), QString(month));
  }
  ui().cbDstAutoStartMonth->setCurrentIndex(4);
  EXPECT_EQ(Accessible(ui().cbDstAutoStartMonth)->textInterface()->text(0, 3), "May");
}

TEST_F(ScreenReader, NoControlIsNamedTwice) {
  // A control whose name already holds its label's words has no label
  // linked to it, or a reader says both ("Time Zone Offset Time Zone
  // Offset hrs.").
  Show();
  for (QWidget* w : std::initializer_list<QWidget*>{ui().SpinEditCityHour, ui().SpinEditCityMinute,
                                                     ui().cbDstAutoStartMonth, ui().cbDstAutoEndMonth}) {
    EXPECT_TRUE(Accessible(w)->relations(QAccessible::Label).isEmpty()) << w->objectName().toStdString();
  }
}

TEST_F(ScreenReader, PanelsAreNotWindows) {
  // A frame on the bus is a window to a reader, which ignores the focus in
  // one that is not active: the date fields were silent.
  Show();
  EXPECT_EQ(Accessible(form.get())->role(), QAccessible::Window);
  EXPECT_EQ(Accessible(ui().PanelEdit)->role(), QAccessible::Pane);
  EXPECT_EQ(Accessible(ui().PanelAutoDST)->role(), QAccessible::Pane);
}

TEST_F(ScreenReader, KeysReachTheSpeedButtons) {
  Show();
  struct Case {
    Qt::Key key;
    const char* title;
    QWidget* button;
    const char* tip;
  } cases[] = {{Qt::Key_L, "Setup Local Timezone", ui().SpBtnSetup, "Local Setup (Alt+L)"},
               {Qt::Key_E, "Edit Table Entry #1", ui().SpBtnEdit, "Edit City (Alt+E)"}};
  for (const Case& c : cases) {
    ui().PanelEdit->hide();
    QTest::keyClick(ui().StringGrid1, c.key, Qt::AltModifier);
    EXPECT_TRUE(ui().PanelEdit->isVisible()) << c.title;
    EXPECT_EQ(ui().PanelEditTitle->text(), QString(c.title));
    EXPECT_EQ(c.button->toolTip(), QString(c.tip));
    // The keys add no stop to the Tab order.
    EXPECT_EQ(c.button->focusPolicy(), Qt::NoFocus) << c.title;
  }
}

TEST_F(ScreenReader, MenuOpensOnItsFirstItem) {
  Show();
  QMenu* menu = form->ContextMenu();
  menu->popup(QPoint(500, 500));
  QCoreApplication::processEvents();
  EXPECT_EQ(menu->activeAction(), menu->actions().value(0));
  EXPECT_EQ(menu->activeAction()->text(), "Kelvorane");
  menu->hide();
}

TEST_F(ScreenReader, AboutBoxSaysNameAndVersion) {
  TAboutBox box(nullptr);
  auto* ui = box.findChild<QLabel*>("ProductName");
  ASSERT_NE(ui, nullptr);
  // One line of at least three words, which a reader says when the box opens.
  EXPECT_EQ(Accessible(ui)->text(QAccessible::Name), "Kelvorane Version 1.21");
  for (auto [field, name, label] : {std::tuple{"Author", "Author", "AuthorLabel"}, std::tuple{"Email", "E-mail", "EmailLabel"}}) {
    QAccessibleInterface* iface = Accessible(box.findChild<QLineEdit*>(field));
    ASSERT_NE(iface, nullptr) << field;
    EXPECT_EQ(iface->text(QAccessible::Name), QString(name));
    const auto labels = iface->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1) << field;
    EXPECT_EQ(labels[0].first->object()->objectName(), QString(label));
  }
}

}  // namespace
}  // namespace kel::test
