#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

#include "guard.h"
#include "trayservice.h"

class QMenu;
namespace Ui {
class TTrayIconForm;
}

namespace kel {

// A window that owns one notification-area icon and turns the presses on it
// into actions.
class TTrayIconForm : public QWidget {
 public:
  enum class NotifyAction { Add, Delete };

  TTrayIconForm(TrayService& tray, Desktop& desktop, QWidget* parent = nullptr);
  ~TTrayIconForm() override;

  void InstallTrayIcon(int id, const QIcon& icon, const QString& tip);
  bool NotifyTrayIcon(NotifyAction action);
  void FormClose();

  // The notification for one mouse event on the icon; a menu it opens goes
  // at `at`.
  void TrayIconMouse(TrayButton button, TrayMouse what, QPoint at);

  // The window's context menu, opened by a right press on the icon.
  virtual QMenu* ContextMenu() const { return nullptr; }
  // Shows the window; the main window slides it in.
  virtual void SlideIn() { show(); }
  // A left press on the icon, for a window with a context menu: to the
  // foreground, and shown when hidden.
  virtual void IconLeftPress();

  int IconId() const { return FIconID; }

  static constexpr int TipMax = 63;

 protected:
  struct Derived {};
  // For a derived window that brings its own form.
  TTrayIconForm(TrayService& tray, Desktop& desktop, Derived, QWidget* parent = nullptr);

  void closeEvent(QCloseEvent* event) override;
  void BringToForeground();
  void AwaitFocusLoss();

  // The handler boundary, reporting to this window's desktop.
  template <typename F>
  void Guarded(F&& f) noexcept {
    kel::Guarded(desktop_, std::forward<F>(f));
  }
  template <typename Sender, typename Signal, typename Receiver, typename Handler>
  QMetaObject::Connection Bind(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    return kel::Bind(desktop_, sender, signal, receiver, handler);
  }

  Desktop& desktop_;

 private:
  TrayService& tray_;
  std::unique_ptr<Ui::TTrayIconForm> ui_;
  QIcon FIcon;
  QString FTip;
  int FIconID = 0;
  bool accepted_ = false;
};

}  // namespace kel
