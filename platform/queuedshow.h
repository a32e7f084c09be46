#pragma once

#include <QObject>
#include <functional>

namespace kel {

// show() for a request to show the window, called from the event loop, never
// from inside the request; requests that come while one waits to be carried
// out are that one. Lives inside the QObject the requests come to.
class QueuedShow {
 public:
  explicit QueuedShow(std::function<void()> show) : show_(std::move(show)) {}

  void Request(QObject* context) {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(context, [this] {
      pending_ = false;
      show_();
    }, Qt::QueuedConnection);
  }

 private:
  std::function<void()> show_;
  bool pending_ = false;
};

}  // namespace kel
