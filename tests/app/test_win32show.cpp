// `--show` on Windows: the first copy's message-only window, asked from the
// same process as a later copy would ask it.
#include <gtest/gtest.h>
#include <windows.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <memory>

#include "showrequest.h"

namespace kel::test {
namespace {

class ShowRequests : public testing::Test {
 protected:
  // Runs the event loop until show() has run, or for at most 5 s.
  void WaitForShow() {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&shown, &QObject::objectNameChanged, &loop, &QEventLoop::quit);
    deadline.start(5000);
    loop.exec();
  }
  bool Listen() {
    return ListenForShowRequests(owner.get(), [this] {
      ++shows;
      shown.setObjectName(QString::number(shows));
    });
  }

  std::unique_ptr<QObject> owner = std::make_unique<QObject>();
  QObject shown;
  int shows = 0;
};

// The first copy listens, a later one cannot; a request reaches show() from
// the event loop, not from inside the call that asked.
TEST_F(ShowRequests, FirstCopyTakesRequestsOnItsEventLoop) {
  ASSERT_TRUE(Listen());
  EXPECT_FALSE(ListenForShowRequests(&shown, [] { ADD_FAILURE() << "a second listener was asked"; }));

  ASSERT_TRUE(AskRunningProgramToShow());
  EXPECT_EQ(shows, 0);
  WaitForShow();
  EXPECT_EQ(shows, 1);

  // Asked again once the first was carried out: shown again.
  ASSERT_TRUE(AskRunningProgramToShow());
  WaitForShow();
  EXPECT_EQ(shows, 2);
}

// Requests that come before the first is carried out are one; other messages
// to the window, and the request's parameters, count for nothing.
TEST_F(ShowRequests, WaitingRequestsAreOneAndOtherMessagesNone) {
  ASSERT_TRUE(Listen());
  const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"Kelvorane.ShowRequest", nullptr);
  ASSERT_NE(window, nullptr);
  SendMessageW(window, WM_APP, 1, 1);
  SendMessageW(window, WM_USER + 1, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(shows, 0);

  ASSERT_TRUE(AskRunningProgramToShow());
  SendMessageW(window, RegisterWindowMessageW(L"Kelvorane.Show"), 12345, -1);
  ASSERT_TRUE(AskRunningProgramToShow());
  WaitForShow();
  QCoreApplication::processEvents();
  EXPECT_EQ(shows, 1);
}

// Once the program stops listening nobody takes requests, and a new copy may
// listen.
TEST_F(ShowRequests, NoneTakenOnceTheListenerIsGone) {
  EXPECT_FALSE(AskRunningProgramToShow());
  ASSERT_TRUE(Listen());
  owner.reset();
  EXPECT_FALSE(AskRunningProgramToShow());
  QCoreApplication::processEvents();
  EXPECT_EQ(shows, 0);

  owner = std::make_unique<QObject>();
  EXPECT_TRUE(Listen());
}

}  // namespace
}  // namespace kel::test
