#include "accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

#include "drawntip.h"
#include "rxclock.h"

namespace kel {
namespace {

// Qt's application interface, with the visible popup menus and then the
// tips the program draws itself (DrawnTip) added after the windows.
class ApplicationWithPopups final : public QAccessibleApplication {
 public:
  int childCount() const override { return QAccessibleApplication::childCount() + static_cast<int>(Added().size()); }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const QList<QObject*> added = Added();
    return index - windows < added.size() ? QAccessible::queryAccessibleInterface(added[index - windows]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int found = QAccessibleApplication::indexOfChild(child);
    if (found >= 0 || !child || !child->object()) return found;
    const int at = static_cast<int>(Added().indexOf(child->object()));
    return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
  }

 private:
  static QList<QObject*> Added() {
    QList<QObject*> added;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowType() == Qt::Popup && w->isVisible()) added.append(w);
    }
    for (DrawnTip* tip : DrawnTip::ShownTips()) added.append(tip);
    return added;
  }
};

// A tip the program draws itself: a tip of the application's, named by its
// text, at its place on the screen, while it shows.
class DrawnTipAccessible final : public QAccessibleObject {
 public:
  explicit DrawnTipAccessible(DrawnTip* tip) : QAccessibleObject(tip) {}
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessible::Role role() const override { return QAccessible::ToolTip; }
  QAccessible::State state() const override {
    QAccessible::State st;
    st.invisible = !Tip()->Shown();
    return st;
  }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? Tip()->Text() : QString(); }
  QRect rect() const override { return Tip()->Shown() ? Tip()->Place() : QRect(); }

 private:
  DrawnTip* Tip() const { return static_cast<DrawnTip*>(object()); }
};

// A window or panel whose decoration stays out of the tree.
class WithoutDecoration final : public QAccessibleWidget {
 public:
  WithoutDecoration(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
  int childCount() const override { return static_cast<int>(Children().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QWidget*> children = Children();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child ? static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QList<QWidget*> children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(*it);
      if (iface && iface->rect().contains(x, y)) return iface;
    }
    return nullptr;
  }

 private:
  // The child widgets Qt would list, less the decoration.
  QList<QWidget*> Children() const {
    QList<QWidget*> children;
    for (QObject* o : widget()->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && !qobject_cast<QFocusFrame*>(w) && !qobject_cast<QMenu*>(w) && !IsDecoration(w)) {
        children.append(w);
      }
    }
    return children;
  }
};

// The clock face, a picture to a screen reader (the desktop's accessibility
// bus has no clock role), whose description is the time at the moment it is
// read.
class ClockAccessible final : public QAccessibleWidget {
 public:
  explicit ClockAccessible(TRxClock* clock) : QAccessibleWidget(clock, QAccessible::Graphic) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value || t == QAccessible::Description) {
      return static_cast<TRxClock*>(widget())->CurrentTime().toString("HH:mm:ss");
    }
    return QAccessibleWidget::text(t);
  }
};

// The text around an offset, by characters, words or the whole line (these
// are one-line controls). Qt's own answer, used by its line edits and spin
// boxes, never comes for a word asked for at the end of the text: the program
// would hang as soon as a screen reader asked.
QString TextAround(const QString& text, int offset, QAccessible::TextBoundaryType type, int step, int* start, int* end) {
  const int size = static_cast<int>(text.size());
  *start = *end = -1;
  if (offset == -1) offset = size;
  if (offset < 0 || offset > size) return {};
  if (type == QAccessible::CharBoundary) {
    const int at = offset + step;
    if (at < 0 || at >= size) return {};
    *start = at;
    *end = at + 1;
    return text.mid(at, 1);
  }
  if (type != QAccessible::WordBoundary) {
    if (step != 0) return {};
    *start = 0;
    *end = size;
    return text;
  }
  // Words and the spaces after them, as [begin, end) pairs.
  std::vector<std::pair<int, int>> words;
  for (int i = 0; i < size;) {
    const int begin = i;
    while (i < size && !text[i].isSpace()) ++i;
    while (i < size && text[i].isSpace()) ++i;
    words.emplace_back(begin, i);
  }
  if (words.empty()) return {};
  int at = static_cast<int>(words.size()) - 1;
  for (int w = 0; w < static_cast<int>(words.size()); ++w) {
    if (offset < words[static_cast<std::size_t>(w)].second) {
      at = w;
      break;
    }
  }
  at += step;
  if (at < 0 || at >= static_cast<int>(words.size())) return {};
  *start = words[static_cast<std::size_t>(at)].first;
  *end = words[static_cast<std::size_t>(at)].second;
  return text.mid(*start, *end - *start);
}

// A one-line text box with Qt's role, states and texts, but answers about
// the text around an offset that always come (see TextAround). Spin boxes
// read their text through it too.
// A range of characters as a client gives it, in either order, -1 for the
// end of the text, put in order within the text.
std::pair<int, int> InText(int start, int end, int count) {
  auto within = [count](int offset) { return offset == -1 ? count : std::clamp(offset, 0, count); };
  start = within(start);
  end = within(end);
  return std::minmax(start, end);
}

class LineEditAccessible final : public QAccessibleWidget,
                                 public QAccessibleTextInterface,
                                 public QAccessibleEditableTextInterface {
 public:
  explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Shown();
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty()) s = Edit()->placeholderText();
    return s;
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
    if (!Edit()->isReadOnly()) Edit()->setText(text);
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    if (Edit()->isReadOnly()) {
      st.readOnly = true;
    } else {
      st.editable = true;
    }
    st.selectableText = true;
    if (Edit()->echoMode() != QLineEdit::Normal) st.passwordEdit = true;
    return st;
  }

  QString text(int start, int end) const override {
    const auto [from, to] = InText(start, end, characterCount());
    return Shown().mid(from, to - from);
  }
  int characterCount() const override { return static_cast<int>(Shown().size()); }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  int selectionCount() const override { return Selected() ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Selected()) return;
    *start = Edit()->selectionStart();
    *end = *start + static_cast<int>(Edit()->selectedText().size());
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override { Edit()->deselect(); }
  void setSelection(int, int start, int end) override {
    const auto [from, to] = InText(start, end, characterCount());
    Edit()->setSelection(from, to - from);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return TextAround(Shown(), offset, type, -1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return TextAround(Shown(), offset, type, 1, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return TextAround(Shown(), offset == -2 ? cursorPosition() : offset, type, 0, start, end);
  }
  QRect characterRect(int offset) const override {
    const QString shown = Shown();
    if (offset < 0 || offset >= shown.size()) return {};
    const QFontMetrics metrics(Edit()->font());
    const QRect inside = Edit()->contentsRect().marginsRemoved(Edit()->textMargins());
    const int x = inside.x() + 2 + metrics.horizontalAdvance(shown.left(offset));
    const QRect local(x, inside.y(), metrics.horizontalAdvance(shown.at(offset)), inside.height());
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override { return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point)); }
  void scrollToSubstring(int start, int) override { Edit()->setCursorPosition(start); }
  // No attributes, over the whole text: a reader reads the text range by
  // range, and empty ranges made it drop the last letter ("Rom" for "Rome").
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    if (Edit()->isReadOnly()) return;
    const auto [from, to] = InText(start, end, static_cast<int>(Edit()->text().size()));
    Edit()->setText(Edit()->text().replace(from, to - from, text));
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
  // A spin box's number is selected whenever the box gets the focus or
  // steps, only so that typing replaces it: a reader would say "selected"
  // and "unselected" at every stop and step.
  bool Selected() const { return Edit()->hasSelectedText() && !qobject_cast<QAbstractSpinBox*>(Edit()->parentWidget()); }
  // What the box shows: a password's dots, not its letters.
  QString Shown() const { return Edit()->echoMode() == QLineEdit::Normal ? Edit()->text() : Edit()->displayText(); }
};

// A spin box with Qt's role, value and actions; its text is its line edit's
// (see LineEditAccessible), not Qt's, which hangs as that one does.
class SpinBoxAccessible final : public QAccessibleWidget,
                                public QAccessibleValueInterface,
                                public QAccessibleTextInterface {
 public:
  explicit SpinBoxAccessible(QSpinBox* box) : QAccessibleWidget(box, QAccessible::SpinBox) {
    addControllingSignal(QLatin1String("valueChanged(int)"));
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
  void doAction(const QString& action) override {
    if (action == increaseAction()) Box()->stepUp();
    if (action == decreaseAction()) Box()->stepDown();
  }

  QVariant currentValue() const override { return Box()->value(); }
  void setCurrentValue(const QVariant& value) override { Box()->setValue(value.toInt()); }
  QVariant maximumValue() const override { return Box()->maximum(); }
  QVariant minimumValue() const override { return Box()->minimum(); }
  QVariant minimumStepSize() const override { return Box()->singleStep(); }

  QString text(int start, int end) const override { return Text()->text(start, end); }
  int characterCount() const override { return Text()->characterCount(); }
  int cursorPosition() const override { return Text()->cursorPosition(); }
  void setCursorPosition(int position) override { Text()->setCursorPosition(position); }
  int selectionCount() const override { return Text()->selectionCount(); }
  void selection(int index, int* start, int* end) const override { Text()->selection(index, start, end); }
  void addSelection(int start, int end) override { Text()->addSelection(start, end); }
  void removeSelection(int index) override { Text()->removeSelection(index); }
  void setSelection(int index, int start, int end) override { Text()->setSelection(index, start, end); }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Text()->textBeforeOffset(offset, type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Text()->textAfterOffset(offset, type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return Text()->textAtOffset(offset, type, start, end);
  }
  QRect characterRect(int offset) const override { return Text()->characterRect(offset); }
  int offsetAtPoint(const QPoint& point) const override { return Text()->offsetAtPoint(point); }
  void scrollToSubstring(int start, int end) override { Text()->scrollToSubstring(start, end); }
  QString attributes(int offset, int* start, int* end) const override { return Text()->attributes(offset, start, end); }

 private:
  QSpinBox* Box() const { return static_cast<QSpinBox*>(widget()); }
  QAccessibleTextInterface* Text() const {
    // The line edit is made with the box and lives as long.
    return QAccessible::queryAccessibleInterface(Box()->findChild<QLineEdit*>())->textInterface();
  }
};

// A drop-down list named by its accessible name, like the other controls; on
// this platform Qt would name it by its current item ("Jan"). The item is its
// value and its text (what a screen reader reads as the list's choice), and
// its name when it has no other.
class NamedComboBox final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
    // A new choice is told as new text, which a screen reader says for the
    // focused control; it ignores a change of this control's name.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box](const QString& now) {
      QAccessibleTextInsertEvent changed(box, 0, now);
      QAccessible::updateAccessibility(&changed);
    });
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box()->currentText();
    if (t == QAccessible::Name && Box()->accessibleName().isEmpty()) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == Box()->view() ? 0 : -1;
  }
  QAccessible::State state() const override {
    QAccessible::State st = QAccessibleWidget::state();
    st.expandable = true;
    st.expanded = Box()->view()->isVisible();
    return st;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) Box()->showPopup();
  }

  // The current item as read-only text, all of it selected (as a chosen item
  // is shown), so that a screen reader reads out a new choice.
  QString text(int start, int end) const override {
    const auto [from, to] = InText(start, end, characterCount());
    return Box()->currentText().mid(from, to - from);
  }
  int characterCount() const override { return static_cast<int>(Box()->currentText().size()); }
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  int selectionCount() const override { return characterCount() > 0 ? 1 : 0; }
  void selection(int index, int* start, int* end) const override {
    *start = 0;
    *end = index == 0 ? characterCount() : 0;
  }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return TextAround(Box()->currentText(), offset, type, -1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return TextAround(Box()->currentText(), offset, type, 1, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
    return TextAround(Box()->currentText(), offset == -2 ? 0 : offset, type, 0, start, end);
  }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// A message shown in the window without taking the focus (the editor's
// title): a notification, which a screen reader says when it shows. A label
// that shows its message cut short is given the whole of it as its name.
class Announcement final : public QAccessibleWidget {
 public:
  explicit Announcement(QLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<QLabel*>(widget());
    if (t == QAccessible::Name) return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    return QAccessibleWidget::text(t);
  }
};

bool HasDecoration(const QWidget* w) {
  for (const QObject* o : w->children()) {
    if (const auto* child = qobject_cast<const QWidget*>(o); child && IsDecoration(child)) return true;
  }
  return false;
}

QAccessibleInterface* Interfaces(const QString&, QObject* object) {
  if (object == qApp) return new ApplicationWithPopups;
  if (auto* tip = qobject_cast<DrawnTip*>(object)) return new DrawnTipAccessible(tip);
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (auto* clock = dynamic_cast<TRxClock*>(w)) return new ClockAccessible(clock);
  if (auto* box = qobject_cast<QComboBox*>(w)) return new NamedComboBox(box);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return new LineEditAccessible(edit);
  if (auto* spin = qobject_cast<QSpinBox*>(w); spin && spin->findChild<QLineEdit*>()) return new SpinBoxAccessible(spin);
  if (auto* label = qobject_cast<QLabel*>(w); label && label->property("announcement").toBool()) {
    return new Announcement(label);
  }
  // A plain frame that holds controls is a panel of the window, not a frame
  // (which a screen reader takes for a window of its own).
  // The main window is a window (a frame), not a mere part of one.
  if (HasDecoration(w) || (w->metaObject() == &QFrame::staticMetaObject && !w->isWindow()) ||
      (w->isWindow() && w->windowType() == Qt::Tool)) {
    const QAccessible::Role role = qobject_cast<QDialog*>(w) ? QAccessible::Dialog
                                   : w->isWindow()           ? QAccessible::Window
                                                             : QAccessible::Pane;
    return new WithoutDecoration(w, role);
  }
  return nullptr;
}

}  // namespace

bool IsDecoration(const QWidget* widget) { return widget->property("decoration").toBool(); }

void JoinAccessibilityBus() {
  if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

void Announce(QLabel* label) {
  QAccessibleEvent shown(label, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void FocusCurrentItem(QAbstractItemView* view) {
  if (!QAccessible::isActive() || !view->hasFocus() || !view->currentIndex().isValid()) return;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
  QAccessibleTableInterface* table = iface ? iface->tableInterface() : nullptr;
  QAccessibleInterface* cell = table ? table->cellAt(view->currentIndex().row(), view->currentIndex().column()) : nullptr;
  const int child = cell ? iface->indexOfChild(cell) : -1;
  if (child < 0) return;
  QAccessibleEvent focus(view, QAccessible::Focus);
  focus.setChild(child);
  QAccessible::updateAccessibility(&focus);
}

void TellActivation(QWidget* window) {
  QAccessible::State active;
  active.active = true;
  QAccessibleStateChangeEvent changed(window, active);
  QAccessible::updateAccessibility(&changed);
}

void InstallAccessibility() { QAccessible::installFactory(&Interfaces); }

}  // namespace kel
