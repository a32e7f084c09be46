#pragma once

class QAbstractItemView;
class QLabel;
class QWidget;

namespace kel {

// What screen readers are given beyond Qt's own interfaces: the application
// lists its open popup menu (Qt leaves popups out, so a menu opened from the
// tray icon could not be read) and the tips it draws itself (DrawnTip), windows
// and panels leave out the widgets marked as decoration (bevels, pictures, the
// title's shadow), and the clock tells the time when asked. Installed once, by InitResources().
void InstallAccessibility();

// Makes the program join the desktop's accessibility bus whenever there is
// one, so that a screen reader started after the program finds it. Qt reads
// the bus's IsEnabled and ScreenReaderEnabled once, when the bus appears, and
// never again; without this, a reader started later would never hear the
// program. To be called before the application object is created.
void JoinAccessibilityBus();

// Has a screen reader say a label marked as an announcement (the layouts'
// "announcement" property), as when it shows, without moving the focus.
void Announce(QLabel* label);

// Tells a screen reader that the focus is on the view's current item, for a
// view that has just got the focus: it then reads that item (the grid's row)
// and not only the view's size.
void FocusCurrentItem(QAbstractItemView* view);

// Tells a screen reader that the window was activated or deactivated (as it
// now is). Qt tells it only the first time the window is shown; a reader
// that missed a later activation ignores the focus inside the window.
void TellActivation(QWidget* window);

// Marks a widget as decoration, as the layouts do with the "decoration" property.
bool IsDecoration(const QWidget* widget);

}  // namespace kel
