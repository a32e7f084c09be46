#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QList>
#include <functional>

namespace kel {

// Runs something the user chose from outside the program's own windows (an
// entry of the menu a StatusNotifier host shows, a press on the icon) from the
// event loop, never inside the call that reported it, while context lives.
// One at a time: what is chosen while another choice waits to run, or while
// one of the program's boxes or menus is open, is dropped, so that a box is
// never opened twice or from inside another.
void RunChosen(QObject* context, std::function<void()> action);

// Whether one of the program's boxes or menus is open.
bool BoxOrMenuOpen();

// A point moved onto the nearest of the screens (their full areas): a place
// a host gives for a menu can lie anywhere.
QPoint OntoScreens(QPoint at, const QList<QRect>& screens);
// The same for the screens the desktop has now.
QPoint OntoScreens(QPoint at);

}  // namespace kel
