#pragma once

#include <windows.h>

#include <functional>
#include <optional>

namespace kel {

// A message-only window of a class named for what it takes: the other
// programs of the user's desktop (a later copy, the installer) find every
// copy's window by that name and send it messages. take() sees each message
// first; what it answers goes back to the sender, and a message it leaves
// (nullopt) gets the default handling. Windows are found only on the user's
// own desktop, so the name needs nothing from the user.
class MessageWindow {
 public:
  using Take = std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)>;

  MessageWindow(const wchar_t* className, Take take);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // Null when the window could not be made.
  HWND Handle() const { return window_; }

  // Each window of the class on the desktop, until visit() returns true;
  // true when one did.
  static bool Visit(const wchar_t* className, const std::function<bool(HWND)>& visit);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);

  Take take_;
  HWND window_ = nullptr;
};

}  // namespace kel
