// What the hidden window is made of, and what a showing makes and does.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "fakes.h"
#include "ui_Main.h"
#include "ui_MainMenu.h"

namespace kel::test {
namespace {

using Showing = AppTest;

// Start-up writes titles, names and the stored 12/24 choice (which refreshes
// the times) before the controls exist; the first showing makes them with
// exactly that, and a shutdown before any showing keeps the choice.
TEST_F(Showing, HiddenWindowIsMadeAtItsFirstShowingWithWhatStartUpWrote) {
  StoreHour24(0);
  TForm1& f = Start();
  EXPECT_FALSE(f.WindowBuilt());
  EXPECT_EQ(f.findChild<QTableWidget*>("StringGrid1"), nullptr);
  ASSERT_NE(tray.menu, nullptr);
  EXPECT_EQ(tray.menu->actions().size(), 4);
  const QString time = f.Cell(2, 1);
  EXPECT_TRUE(time.endsWith("am") || time.endsWith("pm")) << time.toStdString();

  f.SlideIn();
  ASSERT_TRUE(f.WindowBuilt());
  QTableWidget* grid = f.findChild<QTableWidget*>("StringGrid1");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "City");
  EXPECT_EQ(grid->item(0, 0)->text(), "Sydney");
  EXPECT_EQ(grid->item(3, 0)->text(), "New York");
  EXPECT_EQ(grid->item(0, 2)->text(), time);
  EXPECT_TRUE(f.Form().rb12hr->isChecked());
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_TRUE(desktop.errors.isEmpty());

  Start();  // a second run that never shows
  Stop();
  EXPECT_EQ(StoredHour24(), 0);
#ifndef _WIN32
  EXPECT_EQ(SettingsText(), SettingsWith("\"Hour24\"=dword:00000000\n" + FirstStartZones));
#endif
}

// Each step waits for the display's frame, and nothing else runs meanwhile:
// a timer due at once and a queued call wait until the slide is over. The
// frames are followed only while the window shows.
TEST_F(Showing, NoEventRunsInsideASlide) {
  TForm1& f = Start();
  bool ran = false;
  auto due = [&ran] {
    QTimer::singleShot(0, [&ran] { ran = true; });
    QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
  };
  due();
  f.SlideIn();
  EXPECT_FALSE(ran) << "the event loop ran inside the rise";
  EXPECT_GE(windows.waits, (768 - 391) / 24);
  EXPECT_EQ(windows.open, 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(ran);

  ran = false;
  due();
  f.AppDeactivate();
  EXPECT_FALSE(ran) << "the event loop ran inside the dismissal";
  EXPECT_EQ(windows.open, 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

// What the window hears reaches the decisions of its presence, and what they
// decide is carried out: a deactivation and a press elsewhere dismiss it, the
// window pressed on is activated, a press while a box is open does not, and
// the keyboard comes back to the control that had it once the box has gone
// and the window manager is done with it (it gives the keyboard to a window
// of its own as the box goes).
TEST_F(Showing, DismissalAndTheKeyboardAsTheWindowHearsThem) {
  TForm1& f = Start();
  f.SlideIn();
  QApplication::setActiveWindow(&f);
  ASSERT_TRUE(f.isVisible());
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_FALSE(f.isVisible()) << "another program's activation dismisses the window";

  f.SlideIn();
  ASSERT_TRUE(windows.PressElsewhere(42));
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(windows.activations, std::vector<unsigned long>{42});
  EXPECT_FALSE(windows.PressElsewhere(43)) << "presses are watched only while the window shows";

  f.SlideIn();
  QApplication::setActiveWindow(&f);
  f.Form().BtnClose->setFocus();
  const qsizetype focusGiven = windows.focused.size();
  modals.Expect([&](QWidget*) {
    EXPECT_TRUE(windows.PressElsewhere(44));
    EXPECT_TRUE(f.isVisible()) << "a press elsewhere closes the box, not the window";
  });
  f.Menu().About1->trigger();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(windows.activations, std::vector<unsigned long>{42});
  ASSERT_GT(windows.focused.size(), focusGiven) << "the keyboard is given back to the window";
  EXPECT_EQ(windows.focused.back(), &f);
  EXPECT_GE(windows.focusedWhenAwaited, focusGiven) << "the window manager was not waited for after the box";
  EXPECT_GT(windows.focused.size(), windows.focusedWhenAwaited) << "the keyboard was given back before the wait";
  EXPECT_FALSE(windows.boxOpenWhenAwaited) << "waited for while the box was still open";
  EXPECT_EQ(f.focusWidget(), f.Form().BtnClose);
}

// Shown again at once after it hid, the window keeps the activation the
// toolkit still counts: a later loss dismisses it once the news queued with
// it is heard, unless the gain that was queued behind it comes too.
TEST_F(Showing, AWindowShownAgainAtOnceIsDismissedByALaterLossOnly) {
  TForm1& f = Start();
  f.SlideIn();
  QApplication::setActiveWindow(&f);
  f.AppDeactivate();
  f.SlideIn();
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);  // the loss from the hiding...
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(&f);  // ...and the gain queued behind it
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.isVisible()) << "the last showing's loss dismissed the window";

  f.AppDeactivate();
  f.SlideIn();
  emit qApp->applicationStateChanged(Qt::ApplicationInactive);  // a switch to another program
  EXPECT_TRUE(f.isVisible()) << "weighed before the news queued with it was heard";
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
}

// A screen that changes while the window shows (a monitor removed, the
// primary one changed, a new size) takes it to its resting place on the
// screen as it is now; while hidden, nothing moves.
TEST_F(Showing, AScreenChangeWhileShownTakesTheWindowToItsRestingPlace) {
  TForm1& f = Start();
  f.SlideIn();
  ASSERT_EQ(f.pos(), QPoint(751, 391));
  screen = QRect(0, 0, 800, 600);
  emit qApp->primaryScreenChanged(QGuiApplication::primaryScreen());
  QCoreApplication::processEvents();
  EXPECT_EQ(f.pos(), QPoint(800 - 265 - 8, 600 - 361 - 16));
  f.AppDeactivate();
  const QPoint hiddenAt = f.pos();
  screen = QRect(1024, 0, 1280, 1024);
  emit qApp->primaryScreenChanged(QGuiApplication::primaryScreen());
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.pos(), hiddenAt);
}

// Wherever the window was put meanwhile (another program may move it, or
// write frame extents on it that Qt takes for its frame), a slide out takes
// no more steps than a screen and the window, and the next showing rests in
// the corner.
TEST_F(Showing, ASlideOutFromAnywhereEndsAndTheNextRestsInTheCorner) {
  TForm1& f = Start();
  for (const int top : {-2'000'000'000, 2'000'000'000, 300}) {
    f.SlideIn();
    f.setGeometry(751, top, 265, 361);
    const int before = windows.waits, beforeThrough = windows.waitsThrough;
    f.AppDeactivate();
    EXPECT_FALSE(f.isVisible()) << top;
    EXPECT_LE(windows.waits - before, (768 + 361) / 24 + 2) << top;
    // Presses go through the window at every step of the slide out, and not
    // once it has gone.
    EXPECT_EQ(windows.waitsThrough - beforeThrough, windows.waits - before) << top;
    EXPECT_FALSE(windows.through);
    f.SlideIn();
    EXPECT_EQ(f.geometry().topLeft(), QPoint(751, 391)) << top;
    f.AppDeactivate();
  }
}

// Each showing from hidden keeps the window off the taskbar and pager before
// it maps: a window manager reads the states as the window maps.
TEST_F(Showing, KeptOffTheTaskbarAtEachShowing) {
  TForm1& f = Start();
  f.SlideIn();
  EXPECT_EQ(windows.keptOff, QList<QWidget*>{&f});
  f.SlideIn();  // showing already: nothing to map
  EXPECT_EQ(windows.keptOff.size(), 1);
  f.AppDeactivate();
  f.SlideIn();
  EXPECT_EQ(windows.keptOff, (QList<QWidget*>{&f, &f}));
}

}  // namespace
}  // namespace kel::test
