#pragma once

#include <string>
#include <string_view>

namespace platform {

inline constexpr char32_t ReplacementChar = 0xFFFD;

// Appends a code point as UTF-8; surrogates and values past U+10FFFF become
// U+FFFD.
void appendUtf8(std::string& out, char32_t c);
// The code point that starts at text[i] in valid UTF-8; i moves past it.
char32_t nextUtf8(std::string_view text, std::size_t& i);

} // namespace platform
