#pragma once

class QWidget;

namespace kel {

// Keeps a top-level window off the taskbar and the pager on X11 (no-op
// elsewhere). Call before every show: the window manager forgets the state
// when the window is hidden.
void KeepOffTaskbar(QWidget* window);

}  // namespace kel
