// What a screen reader reads beyond names and roles, over QAccessible: blank
// rows, the months, the editor's title, the about box, the tips the program
// draws itself, and the keys that reach the speed buttons. The news it is sent (the offscreen platform sends
// none) and what Orca makes of it all are tested end to end (test_orca.sh).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "about.h"
#include "drawntip.h"
#include "fakes.h"
#include "resources.h"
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

// What the name box drops is a notification too, shown as the box drops it,
// with the focus left in the box, and told whole where the window has to cut
// it short; the box's description holds it meanwhile.
TEST_F(ScreenReader, DroppedCharactersAreANotification) {
  Show();
  ui().SpBtnEdit->click();
  QLineEdit* name = ui().EditCityName;
  QLabel* notice = ui().lblNameNotKept;
  name->setFocus();
  const QString cities = QString::fromUtf8("\u05D9\u05E8\u05D5\u05E9\u05DC\u05D9\u05DD \u05EA\u05DC \u05D0\u05D1\u05D9\u05D1 \u05D7\u05D9\u05E4\u05D4 \u05D1\u05D0\u05E8 \u05E9\u05D1\u05E2");
  name->insert(cities);
  const QString told = "Cannot keep: " + cities;
  QAccessibleInterface* iface = Accessible(notice);
  EXPECT_EQ(iface->role(), QAccessible::Notification);
  EXPECT_FALSE(iface->state().invisible);
  EXPECT_NE(notice->text(), told);
  EXPECT_EQ(iface->text(QAccessible::Name), told);
  EXPECT_EQ(Accessible(name)->text(QAccessible::Description), told);
  EXPECT_EQ(QApplication::focusWidget(), name);
  QTest::keyClicks(name, "x");
  EXPECT_TRUE(iface->state().invisible);
  EXPECT_EQ(Accessible(name)->text(QAccessible::Description), "");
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

// Qt's own answer never came for a word at the end of a text box or spin
// box: the program hung as soon as a screen reader asked.
TEST_F(ScreenReader, TextAroundAnOffsetAlwaysComes) {
  Show();
  ui().SpBtnEdit->click();
  ui().EditCityName->setText("New York");
  ui().SpinEditCityHour->SetValue(-5);
  QAccessibleTextInterface* name = Accessible(ui().EditCityName)->textInterface();
  QAccessibleTextInterface* hours = Accessible(ui().SpinEditCityHour)->textInterface();
  ASSERT_NE(name, nullptr);
  ASSERT_NE(hours, nullptr);
  enum Where { Before, At, After };
  struct Case {
    QAccessibleTextInterface* text;
    Where where;
    int offset;
    QAccessible::TextBoundaryType type;
    const char* expected;
    int start, end;
  } cases[] = {
      {name, At, 8, QAccessible::WordBoundary, "York", 4, 8},
      {name, At, 0, QAccessible::WordBoundary, "New ", 0, 4},
      {name, Before, 8, QAccessible::WordBoundary, "New ", 0, 4},
      {name, After, 0, QAccessible::WordBoundary, "York", 4, 8},
      {name, After, 8, QAccessible::WordBoundary, "", -1, -1},
      {name, At, 8, QAccessible::CharBoundary, "", -1, -1},
      {name, At, 7, QAccessible::CharBoundary, "k", 7, 8},
      {name, At, 8, QAccessible::LineBoundary, "New York", 0, 8},
      {hours, At, 2, QAccessible::WordBoundary, "-5", 0, 2},
      {hours, At, 2, QAccessible::LineBoundary, "-5", 0, 2},
  };
  for (const Case& c : cases) {
    int start = 0, end = 0;
    const QString got = c.where == Before ? c.text->textBeforeOffset(c.offset, c.type, &start, &end)
                        : c.where == At   ? c.text->textAtOffset(c.offset, c.type, &start, &end)
                                          : c.text->textAfterOffset(c.offset, c.type, &start, &end);
    EXPECT_EQ(got, QString(c.expected)) << c.where << " " << c.offset << " " << c.type;
    EXPECT_EQ(start, c.start) << c.expected;
    EXPECT_EQ(end, c.end) << c.expected;
  }
  // No attributes, in one range over the whole text: a reader reads range by
  // range, and ranges of no length made it drop the last letter.
  int from = -1, to = -1;
  name->attributes(3, &from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 8);
  // The spin box's number is selected on each stop only for typing over; it
  // is not told as a selection.
  ui().SpinEditCityHour->selectAll();
  EXPECT_EQ(hours->selectionCount(), 0);
  ui().EditCityName->selectAll();
  EXPECT_EQ(name->selectionCount(), 1);
}

// A client's range may come in either order or reach past the text; the box
// never takes a negative length (a reversed delete copied text instead).
TEST_F(ScreenReader, TextRangesFromAClientAreOrderedWithinTheText) {
  Show();
  ui().SpBtnEdit->click();
  QLineEdit* box = ui().EditCityName;
  QAccessibleEditableTextInterface* edit = Accessible(box)->editableTextInterface();
  QAccessibleTextInterface* text = Accessible(box)->textInterface();
  ASSERT_NE(edit, nullptr);
  enum Op { Delete, Insert, Replace, Read, Select };
  struct Case {
    Op op;
    int start, end;
    const char* expected;  // the box's text, or what was read or selected
  } cases[] = {
      {Delete, 2, 5, "Abfgh"},   {Delete, 5, 2, "Abfgh"},      {Delete, 3, 0, "defgh"},
      {Delete, 6, 99, "Abcdef"}, {Delete, -1, 6, "Abcdef"},    {Delete, -7, 2, "cdefgh"},
      {Insert, 3, 3, "AbcXdefgh"}, {Insert, 99, 99, "AbcdefghX"}, {Insert, -1, -1, "AbcdefghX"},
      {Replace, 4, 1, "AXefgh"}, {Read, 5, 2, "cde"},          {Read, 6, -1, "gh"},
      {Read, 2, 99, "cdefgh"},   {Select, 5, 2, "cde"},        {Select, 8, 3, "defgh"},
  };
  for (const Case& c : cases) {
    box->setText("Abcdefgh");
    box->deselect();
    QString got;
    switch (c.op) {
      case Delete: edit->deleteText(c.start, c.end); got = box->text(); break;
      case Insert: edit->insertText(c.start, "X"); got = box->text(); break;
      case Replace: edit->replaceText(c.start, c.end, "X"); got = box->text(); break;
      case Read: got = text->text(c.start, c.end); break;
      case Select: text->setSelection(0, c.start, c.end); got = box->selectedText(); break;
    }
    EXPECT_EQ(got, QString(c.expected)) << c.op << " " << c.start << ".." << c.end;
  }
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

// The application's children as a reader walks them: each one's role and
// name, and whether it is found again at its index.
QStringList ApplicationChildren() {
  QAccessibleInterface* app = Accessible(qApp);
  QStringList children;
  for (int i = 0; i < app->childCount(); ++i) {
    QAccessibleInterface* child = app->child(i);
    if (!child) {
      children << "none";
      continue;
    }
    QString reading = QString::number(child->role(), 16) + " " + child->text(QAccessible::Name);
    if (app->indexOfChild(child) != i || child->parent() != app) reading += " (lost)";
    children << reading;
  }
  return children;
}

// The tray icon's tip is a raw window of the program's, out of Qt's sight: a
// reader finds it as a tip of the application's while it shows, after the
// open popup menu, and never once it has gone.
TEST_F(ScreenReader, DrawnTipIsTheApplicationsWhileItShows) {
  InitResources();
  QMenu menu;
  menu.addAction("Kelvorane");
  menu.popup(QPoint(500, 500));
  const QString tipText = "Kelvorane\nSydney  Mon 10:00";
  const QString tipReading = QString::number(QAccessible::ToolTip, 16) + " " + tipText;
  const QString menuReading = QString::number(QAccessible::PopupMenu, 16) + " ";
  const QStringList before = ApplicationChildren();
  ASSERT_TRUE(before.contains(menuReading)) << before.join("|").toStdString();
  {
    DrawnTip tip;
    EXPECT_EQ(ApplicationChildren(), before);
    tip.Show(tipText, QRect(700, 740, 120, 40));
    EXPECT_EQ(ApplicationChildren(), before + QStringList{tipReading});
    QAccessibleInterface* iface = Accessible(&tip);
    EXPECT_FALSE(iface->state().invisible);
    EXPECT_EQ(iface->rect(), QRect(700, 740, 120, 40));
    EXPECT_EQ(iface->childCount(), 0);

    // Shown again with new text, it is still the one tip.
    tip.Show("Kelvorane", QRect(700, 740, 80, 20));
    EXPECT_EQ(ApplicationChildren(), before + QStringList{QString::number(QAccessible::ToolTip, 16) + " Kelvorane"});
    tip.Hide();
    EXPECT_EQ(ApplicationChildren(), before);
    EXPECT_TRUE(iface->state().invisible);
    tip.Show(tipText, QRect(700, 740, 120, 40));
  }
  // Gone with its tip while it showed.
  EXPECT_EQ(ApplicationChildren(), before);
  menu.hide();
  EXPECT_FALSE(ApplicationChildren().contains(menuReading));
}

TEST_F(ScreenReader, AboutBoxSaysNameAndVersion) {
  TAboutBox box(windows);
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

// A reader hears Tab only as a change of the focus: Tab goes from OK, where
// the box opens, to each credit, read-only text, and back, each stop a focus
// change; Enter in a field still closes the box as OK does.
TEST_F(ScreenReader, AboutBoxTabStopsAtEachPart) {
  TAboutBox box(windows);
  box.show();
  QApplication::setActiveWindow(&box);
  Ui::TAboutBox& ui = box.Form();
  ASSERT_EQ(QApplication::focusWidget(), ui.BitBtn1);
  QList<QWidget*> focused;
  QObject::connect(qApp, &QApplication::focusChanged, &box, [&](QWidget*, QWidget* to) { focused << to; });
  struct Case {
    Qt::Key key;
    QWidget* to;
  } cases[] = {{Qt::Key_Tab, ui.Author}, {Qt::Key_Tab, ui.Email}, {Qt::Key_Tab, ui.BitBtn1},
               {Qt::Key_Backtab, ui.Email}, {Qt::Key_Backtab, ui.Author}, {Qt::Key_Backtab, ui.BitBtn1}};
  for (const Case& c : cases) {
    const auto changes = focused.size();
    QTest::keyClick(QApplication::focusWidget(), c.key);
    const std::string to = c.to->objectName().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), c.to) << to;
    EXPECT_EQ(focused.size(), changes + 1) << to;
    const QAccessible::State heard = Accessible(c.to)->state();
    EXPECT_TRUE(heard.focused) << to;
    EXPECT_EQ(heard.readOnly, c.to != ui.BitBtn1) << to;
  }
  ui.Email->setFocus(Qt::TabFocusReason);
  QTest::keyClick(ui.Email, Qt::Key_Return);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kel::test
