#include "trayicfm.h"

#include <QCloseEvent>
#include <QMenu>

#include "desktop.h"
#include "guard.h"
#include "ui_trayicfm.h"

namespace kel {

TTrayIconForm::TTrayIconForm(TrayService& tray, Desktop& desktop, QWidget* parent)
    : TTrayIconForm(tray, desktop, Derived{}, parent) {
  InitResources();
  ui_ = std::make_unique<Ui::TTrayIconForm>();
  ui_->setupUi(this);
}

TTrayIconForm::TTrayIconForm(TrayService& tray, Desktop& desktop, Derived, QWidget* parent)
    : QWidget(parent), desktop_(desktop), tray_(tray) {
  Bind(&tray_, &TrayService::Mouse, this, &TTrayIconForm::TrayIconMouse);
}

TTrayIconForm::~TTrayIconForm() = default;

void TTrayIconForm::InstallTrayIcon(int id, const QIcon& icon, const QString& tip) {
  FIconID = id;
  FIcon = icon;
  FTip = tip;
  tray_.SetMenu(ContextMenu());
  NotifyTrayIcon(NotifyAction::Add);
}

bool TTrayIconForm::NotifyTrayIcon(NotifyAction action) {
  if (FIconID == 0) return false;
  bool ok = false;
  if (action == NotifyAction::Add) {
    ok = tray_.Add(FIcon, FTip.left(TipMax));
  } else {
    ok = tray_.Remove();
  }
  // The tray keeps its own copy of the picture once it took the first request.
  if (ok && !accepted_) {
    accepted_ = true;
    FIcon = QIcon();
  }
  return ok;
}

void TTrayIconForm::FormClose() { NotifyTrayIcon(NotifyAction::Delete); }

void TTrayIconForm::closeEvent(QCloseEvent* event) {
  Guarded([this] { FormClose(); });
  event->accept();
}

void TTrayIconForm::BringToForeground() {
  raise();
  activateWindow();
}

void TTrayIconForm::TrayIconMouse(TrayButton button, TrayMouse what, QPoint at) {
  if (FIconID == 0 || what != TrayMouse::Press) return;
  if (button == TrayButton::Left) {
    if (!ContextMenu()) {
      close();
      return;
    }
    BringToForeground();
    if (!isVisible()) SlideIn();
  } else if (button == TrayButton::Right && ContextMenu()) {
    // A hidden window is not activated: its activation, still pending when
    // the menu opens, could close the menu at once. The menu takes the
    // pointer and the keyboard itself, and closes on a click elsewhere.
    if (isVisible()) BringToForeground();
    ContextMenu()->exec(at);
  }
}

}  // namespace kel
