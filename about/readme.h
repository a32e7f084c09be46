#pragma once

namespace kel {

class Desktop;

inline constexpr const char* ReadmeFileName = "readme.txt";

// Opens "readme.txt" of the current directory in the desktop's text viewer,
// as a separate process that is not waited for; says so when it is missing.
void ShowReadme(Desktop& desktop);

}  // namespace kel
