#pragma once

#include <QButtonGroup>
#include <QGroupBox>

namespace kel {

// A captioned group of radio buttons addressed by item index (the order in
// which the buttons were created); -1 means none is selected.
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit TRadioGroup(QWidget* parent = nullptr);

  int ItemIndex() const;
  // An index above the last item selects the last; a negative one clears.
  void SetItemIndex(int index);
  int ItemCount() const;

 signals:
  void ItemIndexChanged(int index);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QButtonGroup& Items() const;
  void UpdateTabStop() const;

  mutable QButtonGroup* group_ = nullptr;
};

}  // namespace kel

using kel::TRadioGroup;
