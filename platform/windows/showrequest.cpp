// The request as a window message: every running copy keeps a message-only
// window of one class and takes one registered message on it, so that
// whichever copies are running, any one of them answers.
#include "showrequest.h"

#include <windows.h>

#include "messagewindow.h"
#include "queuedshow.h"

namespace kel {
namespace {

constexpr const wchar_t* ClassName = L"Kelvorane.ShowRequest";
constexpr const wchar_t* MessageName = L"Kelvorane.Show";
constexpr UINT AnswerWithinMs = 2000;

UINT ShowMessage() {
  static const UINT message = RegisterWindowMessageW(MessageName);
  return message;
}

// The window and what it does. The message's parameters are not read; any
// other message goes to the default handling.
class ShowRequestWindow final : public QObject {
 public:
  ShowRequestWindow(QObject* owner, std::function<void()> show)
      : QObject(owner), show_(std::move(show)), window_(ClassName, [this](UINT message, WPARAM, LPARAM) {
          std::optional<LRESULT> taken;
          if (message == ShowMessage()) {
            show_.Request(this);
            taken = 1;
          }
          return taken;
        }) {}

  bool Listening() const { return ShowMessage() && window_.Handle(); }

 private:
  QueuedShow show_;
  MessageWindow window_;
};

}  // namespace

bool AskRunningProgramToShow() {
  const UINT message = ShowMessage();
  if (!message) return false;
  // The first copy that takes it; one that hangs (or is going) is passed by.
  return MessageWindow::Visit(ClassName, [message](HWND window) {
    // The running copy may bring its window to the front.
    DWORD process = 0;
    if (GetWindowThreadProcessId(window, &process)) AllowSetForegroundWindow(process);
    // Sent, not posted, so that a copy that hangs does not count as one that
    // took the request.
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, AnswerWithinMs, &answer) &&
           answer == 1;
  });
}

bool ListenForShowRequests(QObject* owner, std::function<void()> show) {
  auto* listener = new ShowRequestWindow(owner, std::move(show));
  if (listener->Listening()) return true;
  delete listener;
  return false;
}

}  // namespace kel
