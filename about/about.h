#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class TAboutBox;
}

namespace kel {

// The program's name, version and credits; modal, closed by OK.
class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
  ~TAboutBox() override;

  Ui::TAboutBox& Form() { return *ui; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static void FitText(QLineEdit* field);

  std::unique_ptr<Ui::TAboutBox> ui;
};

}  // namespace kel
