#include "accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include "rxclock.h"

namespace kel {
namespace {

// Qt's application interface, with the visible popup menus added after the
// windows.
class ApplicationWithPopups final : public QAccessibleApplication {
 public:
  int childCount() const override { return QAccessibleApplication::childCount() + static_cast<int>(Popups().size()); }
  QAccessibleInterface* child(int index) const override {
    const int windows = QAccessibleApplication::childCount();
    if (index < windows) return QAccessibleApplication::child(index);
    const QList<QWidget*> popups = Popups();
    return index - windows < popups.size() ? QAccessible::queryAccessibleInterface(popups[index - windows]) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int found = QAccessibleApplication::indexOfChild(child);
    if (found >= 0 || !child) return found;
    const int at = static_cast<int>(Popups().indexOf(qobject_cast<QWidget*>(child->object())));
    return at < 0 ? -1 : QAccessibleApplication::childCount() + at;
  }

 private:
  static QList<QWidget*> Popups() {
    QList<QWidget*> popups;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowType() == Qt::Popup && w->isVisible()) popups.append(w);
    }
    return popups;
  }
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
  QString text(int start, int end) const override { return Box()->currentText().mid(start, end - start); }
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
// title): a notification, which a screen reader says when it shows.
class Announcement final : public QAccessibleWidget {
 public:
  explicit Announcement(QLabel* label) : QAccessibleWidget(label, QAccessible::Notification) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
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
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (auto* clock = dynamic_cast<TRxClock*>(w)) return new ClockAccessible(clock);
  if (auto* box = qobject_cast<QComboBox*>(w)) return new NamedComboBox(box);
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
