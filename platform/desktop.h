#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>

class QIcon;
class QMessageBox;
class QWidget;

namespace kel {

// What the program asks of the desktop beyond its own windows: message boxes
// and starting other programs. Tests put a recording fake in its place.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void ShowError(const QString& text) = 0;    // error box, OK
  virtual bool Confirm(const QString& question) = 0;  // Yes/No, true for Yes
  virtual void ShowMessage(const QString& text) = 0;  // plain box, OK
  virtual bool StartDetached(const QString& program, const QStringList& arguments) = 0;
};

// Once the program is asked to end while it starts, the boxes still open are
// closed and the rest of start-up shows none (errors still reach standard
// error); the shutdown that follows shows its own again.
void CloseOpenBoxes();
void SetBoxesShown(bool shown);

// The running desktop's boxes and programs.
std::unique_ptr<Desktop> MakeSystemDesktop();

// The program that shows a text file to the user, given the file's name.
QString TextViewer();

inline constexpr const char* ApplicationTitle = "Kelvorane";
inline constexpr const char* MainIconResource = ":/kelvorane/mainicon.png";
// The program's icon, "mainicon".
QIcon MainIcon();

// The boxes the real desktop shows, built but not yet run.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text);
std::unique_ptr<QMessageBox> MakeConfirmBox(const QString& question);
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text);

// The font the windows are drawn in ("MS Sans Serif" 8 pt, or its stand-in),
// for the boxes and menus that would otherwise take the desktop's.
QFont WindowFont();

// A fixed dialog's border: a title and a close button, nothing to minimise,
// maximise or resize.
void SetDialogBorder(QWidget* dialog);

// An error's text as the box shows it: a full stop is added when the last
// character sorts after '.'.
QString ErrorBoxText(const QString& what);

}  // namespace kel
