#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kel {

// UTF-8, as the program keeps its text, to UTF-16, as the wide-character
// calls of Windows take it; nothing when the bytes are not UTF-8.
std::optional<std::wstring> Utf16(std::string_view utf8);
// And back; nothing when the text is not well-formed UTF-16.
std::optional<std::string> Utf8(std::wstring_view utf16);

}  // namespace kel
