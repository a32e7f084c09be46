// The main window comes into view and goes: the slide in and out, where it
// rests, and what dismisses it.
#include "Main.h"

#include <QApplication>
#include <QBackingStore>
#include <QTimer>

#include "accessibility.h"
#include "formparts.h"
#include "ui_Main.h"

namespace kel {
namespace {

constexpr int SlideStep = 24;
constexpr int ActivationHeardWithinMs = 500;

}  // namespace

QRect TForm1::ScreenRect() const { return platform_.screen(); }

// One step of a slide: the window moves, what comes into view is drawn from
// what was painted before (nothing is painted again), and the display has
// shown it before the next step, without a trip through the event loop; the
// speed is that of the window system, one step a frame. Both coordinates are
// given at each step: the left the window manager last reported may be one it
// chose itself while placing the window.
void TForm1::MoveTo(int left, int top) {
  move(left, top);
  if (!isVisible()) return;
  // Until the window system has exposed the window nothing is painted, and
  // there is nothing to show (Windows' backing store has no image to show).
  if (!backingStore()->size().isEmpty()) backingStore()->flush(QRegion(rect()), windowHandle());
  if (frames_) frames_->Wait();
}

// The corner of the primary screen (its origin counts) where the window rests,
// from the window's fixed size: another program may have resized it.
QPoint TForm1::RestingPlace(const QRect& screen) const {
  return {screen.x() + screen.width() - FormSize.width() - 8, screen.y() + screen.height() - FormSize.height() - 16};
}

void TForm1::SlideIn() {
  // Only a deactivation that follows this showing dismisses the window: the
  // loss of focus from when it was last hidden may still be on its way.
  activatedSinceShown_ = isVisible() && isActiveWindow();
  BuildWindow();
  const QRect screen = ScreenRect();
  const QPoint rest = RestingPlace(screen);
  int y = screen.y() + screen.height();
  resize(FormSize);
  MoveTo(rest.x(), y);
  if (!isVisible()) platform_.windows.KeepOffTaskbar(this);
  show();
  repaint();  // once; each step shows what this painted
  if (!frames_) frames_ = platform_.windows.FollowFrames(this);
  BringToForeground();
  platform_.windows.TakeFocus(this);
  ui->StringGrid1->setFocus(Qt::ActiveWindowFocusReason);  // first in the Tab order
  if (!pressesElsewhere_) {
    pressesElsewhere_ = platform_.windows.WatchPressesElsewhere([this](unsigned long w) { Guarded([this, w] { PressedElsewhere(w); }); });
  }
  while (y > rest.y()) {
    y -= SlideStep;
    MoveTo(rest.x(), y);
  }
  MoveTo(rest.x(), rest.y());
  // The window took the keyboard when it was shown, and Qt hears of it a
  // moment later. When it does not (a screen reader's key handling in
  // between can make it miss the news after the window was last hidden), the
  // program, and the screen reader with it, would not know that the window
  // is active, and the reader would ignore the focus inside it.
  QTimer::singleShot(ActivationHeardWithinMs, this, [this] {
    if (isVisible() && !isActiveWindow() && QGuiApplication::focusWindow()) QApplication::setActiveWindow(this);
  });
  if (isActiveWindow()) TellActivation(this);  // now that it is in its place
}

void TForm1::ShowRequested() {
  if (isVisible() && isActiveWindow()) return;  // already there: no focus churn
  BringToForeground();
  if (!isVisible()) SlideIn();
}

void TForm1::AppDeactivate() {
  pressesElsewhere_.reset();
  if (ui) ui->PanelEdit->hide();
  Timer1.stop();
  const QRect screen = ScreenRect();
  const int left = RestingPlace(screen).x();
  const int bottom = screen.y() + screen.height();
  for (int y = frameGeometry().top(); y < bottom;) {
    y += SlideStep;
    MoveTo(left, y);
  }
  hide();
}

// A press on another program's window is a deactivation, whether or not the
// window manager moves the focus for it; one while a box or menu of the
// program's own is open is not. Once the window is gone, the window pressed on
// is activated, as the press would have done had the window manager known
// where the focus was.
void TForm1::PressedElsewhere(unsigned long window) {
  if (!isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
  AppDeactivate();
  platform_.windows.AskToActivate(window);
}

}  // namespace kel
