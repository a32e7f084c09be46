#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QTimer>

#include "drawntip.h"

namespace kel {

// When the tray icon's tip comes: once the pointer has rested on the icon
// for the tip's delay, unless a button was pressed on the icon since the
// pointer came, or a window of the program's own shows by then (it names
// the program already; the window's slide alone moves the pointer onto the
// icon again, with the window above it).
class IconTipRule {
 public:
  // The pointer came onto the icon: true when the delay is to start.
  bool Entered() {
    waiting_ = !pressed_;
    return waiting_;
  }
  // The pointer left the icon.
  void Left() { waiting_ = pressed_ = false; }
  // A button was pressed on the icon.
  void Pressed() {
    waiting_ = false;
    pressed_ = true;
  }
  // The delay is over: true when the tip is to show now.
  bool DelayOver(bool windowShown) {
    const bool show = waiting_ && !windowShown;
    waiting_ = false;
    return show;
  }

 private:
  bool waiting_ = false;
  bool pressed_ = false;
};

// The tip as a window of the program's own on Qt's connection, drawn before
// it is mapped: its picture is the window's background, which the X server
// shows from the moment the window maps, however busy the program is then.
// Looks as Qt's tips do, and goes as they do after 10 s. Screen readers find
// it as a tip of the application's with its text while it shows.
class IconTipWindow {
 public:
  // wmClass: the class the program's windows have (WM_CLASS's value).
  IconTipWindow(xcb_connection_t* c, QByteArray wmClass);
  ~IconTipWindow();
  IconTipWindow(const IconTipWindow&) = delete;
  IconTipWindow& operator=(const IconTipWindow&) = delete;

  // Shows the text below and beside the pointer (given as Qt gives it), kept
  // on the pointer's screen.
  void Show(const QString& text, QPoint pointer);
  void Hide();
  bool Shown() const { return window_ != XCB_NONE; }

 private:
  xcb_connection_t* c_;
  QByteArray wmClass_;
  QTimer shownFor_;
  xcb_window_t window_ = XCB_NONE;
  DrawnTip accessible_;
};

// Whether a window of the program's own (not a tip) shows.
bool ProgramWindowShown();

}  // namespace kel
