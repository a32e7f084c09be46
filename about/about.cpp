#include "about.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "desktop.h"
#include "resources.h"
#include "ui_about.h"
#include "windowsystem.h"

namespace kel {

TAboutBox::TAboutBox(WindowSystem& windows, QWidget* parent)
    : QDialog(parent), windows_(windows), ui(std::make_unique<Ui::TAboutBox>()) {
  InitResources();
  ui->setupUi(this);
  SetDialogBorder(this);
  setFixedSize(289, 172);
  FitText(ui->Email);
  FitText(ui->Author);
  connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // The box opens on OK; Tab goes on to the credits (read-only text, which a
  // reader says as each gets the focus) and back to OK.
  ui->BitBtn1->setFocus();
}

void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  windows_.CentreOnScreen(this);
}

// A read-only field shows its whole text: when it is wider than the field,
// the letters move a little closer together.
void TAboutBox::FitText(QLineEdit* field) {
  constexpr int InnerMargins = 2 * 2 + 1;  // the line edit's own, and room for its cursor
  const int room = field->width() - InnerMargins;
  const int wide = QFontMetrics(field->font()).horizontalAdvance(field->text());
  if (wide > room) {
    QFont f = field->font();
    f.setLetterSpacing(QFont::PercentageSpacing, std::floor(100.0 * room / wide));
    field->setFont(f);
  }
  field->setCursorPosition(0);
}

TAboutBox::~TAboutBox() = default;

}  // namespace kel
