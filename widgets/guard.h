#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace kel {

class Desktop;

// The handler boundary: an error a handler raises is shown in the desktop's
// error box and the program goes on; nothing unwinds into Qt.
void ReportError(Desktop& desktop, const std::exception& e) noexcept;

template <typename F>
void Guarded(Desktop& desktop, F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (const std::exception& e) {
    ReportError(desktop, e);
  } catch (...) {
    ReportError(desktop, std::runtime_error("Unknown error"));
  }
}

// Calls a handler member function with the signal's arguments, or with none
// when it takes none.
template <typename Receiver, typename Handler, typename... Args>
void CallHandler(Receiver* receiver, const Handler& handler, const Args&... args) {
  if constexpr (std::is_invocable_v<const Handler&, Receiver*, const Args&...>) {
    std::invoke(handler, receiver, args...);
  } else {
    std::invoke(handler, receiver);
  }
}

// Connects a signal to a handler member function through the guard; the
// handler takes the signal's arguments or none.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection Bind(Desktop& desktop, Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
  return QObject::connect(sender, signal, receiver, [&desktop, receiver, handler](auto... args) {
    Guarded(desktop, [&] { CallHandler(receiver, handler, args...); });
  });
}

}  // namespace kel
