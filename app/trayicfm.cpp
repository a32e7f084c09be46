#include "trayicfm.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include "desktop.h"
#include "guard.h"
#include "resources.h"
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

void TTrayIconForm::IconLeftPress() {
  BringToForeground();
  if (!isVisible()) SlideIn();
}

void TTrayIconForm::TrayIconMouse(TrayButton button, TrayMouse what, QPoint at) {
  if (FIconID == 0 || what != TrayMouse::Press) return;
  if (button == TrayButton::Left) {
    if (!ContextMenu()) {
      close();
      return;
    }
    IconLeftPress();
  } else if (button == TrayButton::Right && ContextMenu()) {
    BringToForeground();
    AwaitFocusLoss();
    ContextMenu()->exec(at);
  }
}

// The window system tells the program that it lost the focus a moment after
// its window hid, and that news closes every menu the program has open by
// then. When it is still due, the menu waits for it (a fraction of a second
// at most), so that a menu asked for just after the window hid stays open.
void TTrayIconForm::AwaitFocusLoss() {
  const QWindow* focus = QGuiApplication::focusWindow();
  if (QGuiApplication::applicationState() != Qt::ApplicationActive || (focus && focus->isVisible())) return;
  QEventLoop wait;
  connect(qApp, &QGuiApplication::applicationStateChanged, &wait, &QEventLoop::quit);
  QTimer::singleShot(500, &wait, &QEventLoop::quit);
  wait.exec();
}

}  // namespace kel
