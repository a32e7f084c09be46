/*
 * Gathers the direct child radio buttons into one button group on first use, by an index call or a
 * show, with ids from 0 in child order. That group then holds the selection, and each toggle moves
 * the Tab stop.
 */
#include "radiogroup.h"

#include <QRadioButton>

namespace kel {

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {}

QButtonGroup& TRadioGroup::Items() const {
  if (!group_) {
    auto* self = const_cast<TRadioGroup*>(this);
    group_ = new QButtonGroup(self);
    int id = 0;
    // The buttons must exist by now: one added later would not join the group.
    for (QRadioButton* b : findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) group_->addButton(b, id++);
    connect(group_, &QButtonGroup::idToggled, self, [self](int item, bool on) {
      self->UpdateTabStop();
      // Only the button going on is reported, so clearing emits nothing.
      if (on) emit self->ItemIndexChanged(item);
    });
    self->UpdateTabStop();
  }
  return *group_;
}

// The group is one stop in the Tab order: the selected button, or the first
// when none is; the arrow keys move between the buttons.
void TRadioGroup::UpdateTabStop() const {
  QAbstractButton* stop = group_->checkedButton();
  if (!stop && !group_->buttons().isEmpty()) stop = group_->buttons().first();
  for (QAbstractButton* b : group_->buttons()) b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::showEvent(QShowEvent* event) {
  Items();
  QGroupBox::showEvent(event);
}

int TRadioGroup::ItemCount() const { return static_cast<int>(Items().buttons().size()); }

int TRadioGroup::ItemIndex() const { return Items().checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  QButtonGroup& g = Items();
  // With 3 items, 7 becomes 2; with none, 0 becomes -1 and clears.
  if (index >= ItemCount()) index = ItemCount() - 1;
  if (index < 0) {
    if (QAbstractButton* b = g.checkedButton()) {
      // An exclusive group refuses to uncheck its checked button.
      g.setExclusive(false);
      b->setChecked(false);
      g.setExclusive(true);
    }
    return;
  }
  g.button(index)->setChecked(true);
}

}  // namespace kel
