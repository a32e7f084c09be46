// The process on Windows: no display to look for; the session's end comes
// through Qt's session manager. Another program (the installer, the
// uninstaller) asks a copy to end by sending WM_CLOSE to its message-only
// window of the class Kelvorane.Program, which every copy keeps from the
// start: the first request closes it as Exit does, a second ends it at once.
#include "processlife.h"

#include <windows.h>

#include "messagewindow.h"

namespace kel {
namespace {

constexpr const wchar_t* ClassName = L"Kelvorane.Program";

class CloseRequestWindow final : public QObject {
 public:
  CloseRequestWindow(QObject* owner, std::function<void(int)> request)
      : QObject(owner), request_(std::move(request)), window_(ClassName, [this](UINT message, WPARAM, LPARAM) {
          std::optional<LRESULT> taken;
          if (message == WM_CLOSE) {
            // From the event loop, not from inside the sender's call.
            QMetaObject::invokeMethod(this, [this] { request_(0); }, Qt::QueuedConnection);
            taken = 0;
          }
          return taken;
        }) {}

 private:
  std::function<void(int)> request_;
  MessageWindow window_;
};

}  // namespace

bool PrepareProcess() { return true; }

void ListenForTermination(QObject* owner, std::function<void(int)> request) {
  new CloseRequestWindow(owner, std::move(request));
}

}  // namespace kel
