#pragma once

namespace kel {

// Registers the compiled-in pictures and the fonts the windows ask for
// (with metric-compatible stand-ins where the originals are missing), and
// what screen readers are given beyond Qt's own interfaces. Every window
// calls it before building its form; it runs once.
void InitResources();

}  // namespace kel
