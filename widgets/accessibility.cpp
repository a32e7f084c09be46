#include "accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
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
// value, and its name when it has no other.
class NamedComboBox final : public QAccessibleWidget {
 public:
  explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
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

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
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
  if (HasDecoration(w)) {
    const QAccessible::Role role = qobject_cast<QDialog*>(w) ? QAccessible::Dialog
                                   : w->isWindow()           ? QAccessible::Window
                                                             : QAccessible::Pane;
    return new WithoutDecoration(w, role);
  }
  return nullptr;
}

}  // namespace

bool IsDecoration(const QWidget* widget) { return widget->property("decoration").toBool(); }

void InstallAccessibility() { QAccessible::installFactory(&Interfaces); }

}  // namespace kel
