#pragma once

class QWidget;

namespace kel {

// What screen readers are given beyond Qt's own interfaces: the application
// lists its open popup menu (Qt leaves popups out, so a menu opened from the
// tray icon could not be read), windows and panels leave out the widgets
// marked as decoration (bevels, pictures, the title's shadow), and the clock
// tells the time when asked. Installed once, by InitResources().
void InstallAccessibility();

// Marks a widget as decoration, as the layouts do with the "decoration" property.
bool IsDecoration(const QWidget* widget);

}  // namespace kel
