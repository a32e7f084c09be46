#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;

namespace Ui {
class TAboutBox;
}

namespace kel {

class WindowSystem;

// The program's name, version and credits; modal, closed by OK.
class TAboutBox : public QDialog {
 public:
  // Centred on the screen by the given window system each time it shows.
  explicit TAboutBox(WindowSystem& windows, QWidget* parent = nullptr);
  ~TAboutBox() override;

  Ui::TAboutBox& Form() { return *ui; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  static void FitText(QLineEdit* field);

  WindowSystem& windows_;
  std::unique_ptr<Ui::TAboutBox> ui;
};

}  // namespace kel
