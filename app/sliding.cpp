// The main window comes into view and goes: the slide in and out, where it
// rests, and what dismisses it.
#include "Main.h"

#include <QApplication>
#include <QBackingStore>
#include <QHash>
#include <QSet>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <functional>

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
// chose itself while placing the window. The place is the window's own, not
// its frame's: no window manager frames it, and frame extents another
// program writes on it must not move it.
void TForm1::MoveTo(int left, int top) {
  setGeometry(left, top, FormSize.width(), FormSize.height());
  if (!isVisible()) return;
  // Until the window system has exposed the window nothing is painted, and
  // there is nothing to show (Windows' backing store has no image to show).
  if (!backingStore()->size().isEmpty()) backingStore()->flush(QRegion(rect()), windowHandle());
  if (frames_) frames_->Wait();
}

// The corner of the primary screen (its origin counts) where the window rests,
// from the window's fixed size: another program may have resized it. On a
// screen too small for it (large text makes the window bigger than the screen
// in the program's pixels) its top left stays on the screen, with the header
// and, as far as the screen reaches, Close.
QPoint TForm1::RestingPlace(const QRect& screen) const {
  return {std::max(screen.x(), screen.x() + screen.width() - FormSize.width() - 8),
          std::max(screen.y(), screen.y() + screen.height() - FormSize.height() - 16)};
}

// What the window hears goes to the decisions of its presence; what they
// decide is carried out here, in one place.
void TForm1::Apply(Presence::Acts acts, unsigned long pressed) {
  if (acts & Presence::Foreground) BringToForeground();
  if (acts & Presence::SlideIn) SlideInNow();
  if (acts & Presence::SlideOut) SlideOutNow();
  if (acts & Presence::ActivatePressed) platform_.windows.AskToActivate(pressed);
  if (acts & Presence::FocusBack) {
    // Once the box has gone, so that its last news does not overtake it.
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { FocusBack(); }); }, Qt::QueuedConnection);
  }
  if (acts & Presence::Rest) {
    const QPoint rest = RestingPlace(ScreenRect());
    MoveTo(rest.x(), rest.y());
  }
  if (acts & Presence::AwaitNews) {
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { Apply(presence_.Settled()); }); }, Qt::QueuedConnection);
  }
}

// The session's lock is asked for with each request: nothing of the program's
// shows over a locked screen (or a screen saver).
void TForm1::AskToShow(Presence::Asked how) {
  Apply(presence_.LockChanged(platform_.windows.SessionLocked()));
  Apply(presence_.ShowAsked(how));
}

void TForm1::SlideIn() { AskToShow(Presence::Asked::MenuItem); }
void TForm1::ShowRequested() { AskToShow(Presence::Asked::Keyboard); }
void TForm1::IconLeftPress() { AskToShow(Presence::Asked::Icon); }
void TForm1::AppDeactivate() { Apply(presence_.CloseAsked()); }
void TForm1::PressedElsewhere(unsigned long window) { Apply(presence_.PressedElsewhere(), window); }

// The keyboard back to the control that had it when a box opened, and a
// screen reader told where it is: the window manager gives it back only to
// the windows it manages, and to one of them when the box goes, which the
// window takes it back from once the window manager is done with the box.
void TForm1::FocusBack() {
  if (!isVisible()) return;
  platform_.windows.AwaitWindowManager();
  BringToForeground();
  platform_.windows.TakeFocus(this);
  QWidget* control = focusWidget() ? focusWidget() : ui->StringGrid1;
  control->setFocus(Qt::ActiveWindowFocusReason);
  if (control == ui->StringGrid1) FocusCurrentItem(ui->StringGrid1);
}

namespace {

// The program's boxes (modal dialogs, message boxes, questions) and menus
// (popups, also a drop-down list's) as they open and close.
class BoxWatch final : public QObject {
 public:
  explicit BoxWatch(std::function<void(bool box, bool opened)> changed) : changed_(std::move(changed)) {
    qApp->installEventFilter(this);
  }
  ~BoxWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow()) return false;
    const bool box = w->isModal(), menu = w->windowType() == Qt::Popup;
    if (!box && !menu) return false;
    if (event->type() == QEvent::Show) {
      if (open_.contains(w)) return false;
      open_.insert(w, box);
      if (!followed_.contains(w)) {
        followed_.insert(w);
        connect(w, &QObject::destroyed, this, [this, w] {
          followed_.remove(w);
          Closed(w);
        });
      }
      changed_(box, true);
    } else {
      Closed(w);
    }
    return false;
  }

 private:
  void Closed(QObject* w) {
    const auto it = open_.constFind(w);
    if (it == open_.cend()) return;
    const bool box = *it;
    open_.erase(it);
    changed_(box, false);
  }

  std::function<void(bool, bool)> changed_;
  QHash<QObject*, bool> open_;  // whether each is a box
  QSet<QObject*> followed_;     // told when they go
};

}  // namespace

void TForm1::WatchBoxes() {
  boxes_ = std::make_unique<BoxWatch>([this](bool box, bool opened) {
    Guarded([this, box, opened] {
      Apply(box ? (opened ? presence_.BoxOpened() : presence_.BoxClosed())
                : (opened ? presence_.MenuOpened() : presence_.MenuClosed()));
    });
  });
}

// Screens that come, go or change size: the window follows them while it
// shows. Asked once the change is over, when the primary screen is the one
// that stays.
void TForm1::WatchScreens() {
  auto changed = [this] {
    QMetaObject::invokeMethod(this, [this] { Guarded([this] { Apply(presence_.ScreensChanged()); }); }, Qt::QueuedConnection);
  };
  auto follow = [this, changed](QScreen* screen) { connect(screen, &QScreen::geometryChanged, this, changed); };
  for (QScreen* screen : QGuiApplication::screens()) follow(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [follow, changed](QScreen* screen) {
    follow(screen);
    changed();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, changed);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
}

void TForm1::SlideInNow() {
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
  // A lock that comes while the window shows hides it.
  if (!sessionLock_) {
    sessionLock_ = platform_.windows.WatchSessionLock([this](bool locked) {
      Guarded([this, locked] { Apply(presence_.LockChanged(locked)); });
    });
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

void TForm1::SlideOutNow() {
  pressesElsewhere_.reset();
  if (ui) ui->PanelEdit->hide();
  Timer1.stop();
  const QRect screen = ScreenRect();
  const int left = RestingPlace(screen).x();
  const int bottom = screen.y() + screen.height();
  // A press while it slides goes to what it passes over (the icon below, as
  // like as not): nothing runs meanwhile that could hear it as the window's.
  platform_.windows.LetPressesThrough(this, true);
  // From where the window is, as far as that is on or just above the screen:
  // the slide is at most a screen's height and the window's.
  for (int y = std::clamp(geometry().top(), screen.y() - FormSize.height(), bottom); y < bottom;) {
    y += SlideStep;
    MoveTo(left, y);
  }
  hide();
  platform_.windows.LetPressesThrough(this, false);
}

}  // namespace kel
