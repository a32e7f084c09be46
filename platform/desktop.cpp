#include "desktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScreen>

#include "windowsystem.h"

namespace kel {
namespace {

// A message box in the program's own look: the window's font, plain text
// buttons, a close button as its only window button, centred frame and all.
class Box final : public QMessageBox {
 public:
  Box(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton)
      : QMessageBox(icon, title, text, buttons) {
    setFont(WindowFont());
    SetDialogBorder(this);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    for (QAbstractButton* b : buttons()) b->setIcon(QIcon());
    QMessageBox::showEvent(event);
    SystemWindows().CentreOnScreen(this);
  }
};

bool boxesShown = true;

class RealDesktop final : public Desktop {
 public:
  void ShowError(const QString& text) override {
    if (boxesShown) MakeErrorBox(text)->exec();
  }
  bool Confirm(const QString& question) override {
    return boxesShown && MakeConfirmBox(question)->exec() == QMessageBox::Yes;
  }
  void ShowMessage(const QString& text) override {
    if (boxesShown) MakeMessageBox(text)->exec();
  }
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }
};

}  // namespace

void SetBoxesShown(bool shown) { boxesShown = shown; }

void CloseOpenBoxes() {
  // Each box runs its own loop; ending the innermost lets the next one come up.
  for (int i = 0; i < 16; ++i) {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->done(QDialog::Rejected);
    } else {
      w->close();
    }
  }
}

// Read as the PNG it is: left to guess the format, Qt's image reader loads
// every image format plug-in installed before it takes its own PNG reader,
// which at start-up costs more than all the rest of the icon's work.
QIcon MainIcon() {
  QImageReader reader(MainIconResource, "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

std::unique_ptr<Desktop> MakeSystemDesktop() { return std::make_unique<RealDesktop>(); }

QFont WindowFont() { return QFont("MS Sans Serif", 8); }

void SetDialogBorder(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint);
}

QString ErrorBoxText(const QString& what) {
  if (!what.isEmpty() && what.back() > QChar('.')) return what + '.';
  return what;
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text) {
  std::unique_ptr<QMessageBox> box =
      std::make_unique<Box>(QMessageBox::Critical, ApplicationTitle, ErrorBoxText(text), QMessageBox::Ok);
  box->setObjectName("ErrorBox");
  return box;
}

std::unique_ptr<QMessageBox> MakeConfirmBox(const QString& question) {
  std::unique_ptr<QMessageBox> box = std::make_unique<Box>(QMessageBox::Question, "Confirm", question);
  box->setObjectName("ConfirmBox");
  QPushButton* yes = box->addButton(QMessageBox::Yes);
  QPushButton* no = box->addButton(QMessageBox::No);
  yes->setText("&Yes");
  no->setText("&No");
  box->setDefaultButton(yes);
  box->setEscapeButton(no);
  return box;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text) {
  std::unique_ptr<QMessageBox> box = std::make_unique<Box>(QMessageBox::NoIcon, ApplicationTitle, text, QMessageBox::Ok);
  box->setObjectName("MessageBox");
  return box;
}

}  // namespace kel
