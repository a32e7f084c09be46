// The request as a window message: the running copy keeps a message-only
// window of its own class and takes one registered message on it. Windows
// are found only on the user's own desktop, so the class name needs nothing
// from the user; a named mutex in the session's namespace makes the first
// copy the only one that listens.
#include "showrequest.h"

#include <windows.h>

#include "queuedshow.h"

namespace kel {
namespace {

constexpr const wchar_t* ClassName = L"Kelvorane.ShowRequest";
constexpr const wchar_t* MutexName = L"Local\\Kelvorane.ShowRequest";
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
  ShowRequestWindow(QObject* owner, std::function<void()> show, HANDLE mutex)
      : QObject(owner), show_(std::move(show)), mutex_(mutex) {}
  ~ShowRequestWindow() override {
    if (window_) DestroyWindow(window_);
    CloseHandle(mutex_);
  }
  ShowRequestWindow(const ShowRequestWindow&) = delete;
  ShowRequestWindow& operator=(const ShowRequestWindow&) = delete;

  bool Create() {
    static const ATOM windowClass = [] {
      WNDCLASSEXW c{};
      c.cbSize = sizeof c;
      c.lpfnWndProc = &ShowRequestWindow::Procedure;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = ClassName;
      return RegisterClassExW(&c);
    }();
    if (!windowClass || !ShowMessage()) return false;
    window_ = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window_) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == ShowMessage()) {
      if (auto* self = reinterpret_cast<ShowRequestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) self->show_.Request(self);
      return 1;
    }
    return DefWindowProcW(window, message, w, l);
  }

  QueuedShow show_;
  HANDLE mutex_;
  HWND window_ = nullptr;
};

}  // namespace

bool AskRunningProgramToShow() {
  const UINT message = ShowMessage();
  const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, ClassName, nullptr);
  if (!message || !window) return false;
  // The running copy may bring its window to the front.
  DWORD process = 0;
  if (GetWindowThreadProcessId(window, &process)) AllowSetForegroundWindow(process);
  // Sent, not posted, so that a copy that hangs does not count as one that
  // took the request.
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, AnswerWithinMs, &answer) && answer == 1;
}

bool ListenForShowRequests(QObject* owner, std::function<void()> show) {
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, MutexName);
  if (!mutex) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  auto* listener = new ShowRequestWindow(owner, std::move(show), mutex);
  if (!listener->Create()) {
    delete listener;
    return false;
  }
  return true;
}

}  // namespace kel
