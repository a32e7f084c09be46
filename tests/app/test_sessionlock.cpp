// Nothing of the window shows while the session is locked: the requests to
// show it are refused, and a lock that comes while it shows hides it.
#include <gtest/gtest.h>

#include <QMenu>

#include "fakes.h"
#include "ui_Main.h"
#include "ui_MainMenu.h"

namespace kel::test {
namespace {

using SessionLock = AppTest;

// Each way of asking for the window: refused while locked, heard once the
// lock is gone.
TEST_F(SessionLock, NoShowingIsHeardWhileLocked) {
  const std::vector<std::pair<const char*, std::function<void(TForm1&)>>> asks{
      {"a left press on the icon", [this](TForm1&) { tray.Press(TrayButton::Left); }},
      {"--show", [](TForm1& f) { f.ShowRequested(); }},
      {"the menu's \"Kelvorane\"", [](TForm1& f) { f.Menu().Kelvorane1->trigger(); }},
  };
  TForm1& f = Start();
  for (const auto& [what, ask] : asks) {
    SCOPED_TRACE(what);
    windows.Lock(true);
    ask(f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(windows.lockChanged) << "the lock is followed only while the window shows";
    windows.Lock(false);
    ask(f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.pos(), QPoint(751, 391));
    f.AppDeactivate();
  }
}

// The lock's own window covers the screen, but the window does not wait
// behind it: it is dismissed as by Esc (an open edit dropped), and shown
// again only when asked after the unlock.
TEST_F(SessionLock, ALockThatComesHidesTheShownWindow) {
  TForm1& f = Start();
  f.SlideIn();
  f.SpBtnEditClick();
  ASSERT_TRUE(windows.lockChanged);
  windows.Lock(true);
  EXPECT_FALSE(f.isVisible());
  EXPECT_FALSE(f.Timer().isActive());
  EXPECT_FALSE(windows.lockChanged);
  windows.Lock(false);
  EXPECT_FALSE(f.isVisible()) << "an unlock shows nothing by itself";
  f.ShowRequested();
  ASSERT_TRUE(f.isVisible());
  EXPECT_FALSE(f.Form().PanelEdit->isVisible());
}

}  // namespace
}  // namespace kel::test
