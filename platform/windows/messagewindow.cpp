/*
 * Creates a message-only window and routes its messages to take_, finding the object through the
 * pointer kept in the window's user data.
 */
#include "messagewindow.h"

namespace kel {

MessageWindow::MessageWindow(const wchar_t* className, Take take) : take_(std::move(take)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = &MessageWindow::Procedure;
  c.hInstance = instance;
  c.lpszClassName = className;
  // A second object with the same class name finds it registered already and goes on to create its
  // window.
  if (!RegisterClassExW(&c) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  window_ = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  // Messages sent during creation come before this pointer is set and get the default handling.
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
  if (!window_) return;
  // Cleared first, so the messages DestroyWindow sends no longer reach take_.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

bool MessageWindow::Visit(const wchar_t* className, const std::function<bool(HWND)>& visit) {
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, className, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, className, nullptr)) {
    if (visit(w)) return true;
  }
  return false;
}

LRESULT CALLBACK MessageWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    if (const std::optional<LRESULT> answer = self->take_(message, w, l)) return *answer;
  }
  return DefWindowProcW(window, message, w, l);
}

}  // namespace kel
