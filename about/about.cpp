#include "about.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "desktop.h"
#include "ui_about.h"

namespace kel {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>()) {
  InitResources();
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(289, 172);
  connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(), size());
    r.moveCenter(screen->geometry().center());
    move(r.topLeft());
  }
}

TAboutBox::~TAboutBox() = default;

}  // namespace kel
