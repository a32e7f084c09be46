#pragma once

#include <string>
#include <string_view>

namespace kel {

// Names are stored in Windows-1252. Every byte value converts to a code point and
// back unchanged (the five bytes the code page leaves undefined map to the C1
// controls of the same value); a character the code page cannot hold, or a broken
// UTF-8 sequence, is stored as '?'.
std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Whether a name can hold the character: Windows-1252 has a byte for it.
bool Cp1252Holds(char32_t codePoint);

}  // namespace kel
