/*
 * Puts message boxes and process starts behind one current Desktop, which SetDesktop can exchange
 * for another. The built-in one makes a box for each call, runs it modally and frees it on return.
 * The Make functions only build a box, so one can be had without being run. Clearing boxesShown
 * silences the built-in desktop, while process starts go on as before.
 */
#include "desktop.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QScreen>

#include "accessibility.h"

namespace kel {
namespace {

// The size is settled first, because the centre is worked out from the frame's width and height.
void CentreOnScreen(QMessageBox& box) {
  box.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r = box.frameGeometry();
    r.moveCenter(screen->geometry().center());
    box.move(r.topLeft());
  }
}

bool boxesShown = true;

class RealDesktop final : public Desktop {
 public:
  void ShowError(const QString& text) override {
    if (boxesShown) MakeErrorBox(text)->exec();
  }
  bool Confirm(const QString& question) override {
    // With boxes switched off nobody is asked and the answer is no, so a confirmed action such as
    // Exit does not happen.
    return boxesShown && MakeConfirmBox(question)->exec() == QMessageBox::Yes;
  }
  void ShowMessage(const QString& text) override {
    if (boxesShown) MakeMessageBox(text)->exec();
  }
  bool StartDetached(const QString& program, const QStringList& arguments) override {
    return QProcess::startDetached(program, arguments);
  }
};

RealDesktop realDesktop;
Desktop* current = &realDesktop;

}  // namespace

}  // namespace kel

// Resources live in a static library, so they are registered by hand.
static void InitKelvoraneResource() { Q_INIT_RESOURCE(kelvorane); }

namespace kel {

// The static's initialiser runs once, so every window can call this in its constructor at no
// further cost.
void InitResources() {
  static const bool done = [] {
    InitKelvoraneResource();
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "Liberation Sans", "Arimo", "Arial"});
    QFont::insertSubstitutions("Arial Narrow", {"Liberation Sans Narrow", "Arial", "Liberation Sans"});
    InstallAccessibility();
    return true;
  }();
  (void)done;
}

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

Desktop& TheDesktop() { return *current; }
// Null brings back the built-in desktop. The pointer is not owned, so the object must outlive its
// use here.
void SetDesktop(Desktop* desktop) { current = desktop ? desktop : &realDesktop; }

QString ErrorBoxText(const QString& what) {
  // Compares character codes: letters and digits lie above '.', so "disk full" becomes "disk
  // full.", while a final '.', '!' or ')' is left alone.
  if (!what.isEmpty() && what.back() > QChar('.')) return what + '.';
  return what;
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle,
                                           ErrorBoxText(text), QMessageBox::Ok);
  box->setObjectName("ErrorBox");
  return box;
}

std::unique_ptr<QMessageBox> MakeConfirmBox(const QString& question) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, "Confirm", question);
  box->setObjectName("ConfirmBox");
  QPushButton* yes = box->addButton(QMessageBox::Yes);
  QPushButton* no = box->addButton(QMessageBox::No);
  yes->setText("&Yes");
  no->setText("&No");
  box->setDefaultButton(yes);
  box->setEscapeButton(no);
  CentreOnScreen(*box);
  return box;
}

std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, ApplicationTitle, text,
                                           QMessageBox::Ok);
  box->setObjectName("MessageBox");
  return box;
}

}  // namespace kel
