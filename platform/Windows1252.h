#pragma once

#include <optional>
#include <string>
#include <string_view>

// The code page of every text in the model: bytes 0x80 to 0x9F carry
// typographic characters, the rest equal Latin-1.
namespace platform {

// The Unicode character of a byte. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, so every byte survives
// a round trip.
char16_t windows1252ToUnicode(unsigned char byte);

// The byte of a Unicode character; none when the code page lacks it.
std::optional<unsigned char> unicodeToWindows1252(char16_t unicode);

// Windows-1252 text as UTF-8.
std::string utf8FromWindows1252(std::string_view text);

} // namespace platform
