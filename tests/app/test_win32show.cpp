// `--show` on Windows: the copies' message-only windows, asked from the same
// process as a later copy would ask them; and the window another program
// sends its close request to.
#include <gtest/gtest.h>
#include <windows.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <memory>
#include <vector>

#include "processlife.h"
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

// Every copy listens and one of them takes each request, on its event loop
// rather than inside the call that asked; when that one goes, the other
// takes the next.
TEST_F(ShowRequests, AnyCopyTakesRequestsOnItsEventLoop) {
  ASSERT_TRUE(Listen());
  auto later = std::make_unique<QObject>();
  int laterShows = 0;
  ASSERT_TRUE(ListenForShowRequests(later.get(), [&] {
    ++laterShows;
    shown.setObjectName("later " + QString::number(laterShows));
  }));

  ASSERT_TRUE(AskRunningProgramToShow());
  EXPECT_EQ(shows + laterShows, 0);
  WaitForShow();
  QCoreApplication::processEvents();
  EXPECT_EQ(shows + laterShows, 1);

  // The one that took it goes: the other takes the next, and the next.
  if (shows == 1) owner.reset();
  else later.reset();
  const int before = shows + laterShows;
  for (int i = 1; i <= 2; ++i) {
    ASSERT_TRUE(AskRunningProgramToShow());
    WaitForShow();
    EXPECT_EQ(shows + laterShows, before + i);
  }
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

// WM_CLOSE to a copy's Kelvorane.Program window (as the installer sends it)
// is a request to end, carried out from the event loop; other messages are
// not.
TEST(CloseRequestWindow, WmCloseIsARequestToEnd) {
  QObject owner;
  std::vector<int> requests;
  ListenForTermination(&owner, [&](int status) { requests.push_back(status); });
  const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, L"Kelvorane.Program", nullptr);
  ASSERT_NE(window, nullptr);
  SendMessageW(window, WM_USER, 0, 0);
  SendMessageW(window, WM_QUIT, 0, 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(requests.empty());
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(requests.empty()) << "carried out inside the sender's call";
  QCoreApplication::processEvents();
  EXPECT_EQ(requests, std::vector<int>{0});
}

}  // namespace
}  // namespace kel::test
