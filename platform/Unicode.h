#pragma once

#include <string>
#include <string_view>

// The text of the model is UTF-16 code units, as Qt keeps it; everything
// else (names, links, values) is UTF-8.
namespace platform {

inline constexpr char32_t ReplacementChar = 0xFFFD;

inline bool isHighSurrogate(char16_t c) {
    return c >= 0xD800 && c < 0xDC00;
}
inline bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

// Appends a code point as UTF-8; surrogates and values past U+10FFFF become
// U+FFFD.
void appendUtf8(std::string& out, char32_t c);
// The code point that starts at text[i] in valid UTF-8; i moves past it.
char32_t nextUtf8(std::string_view text, std::size_t& i);

// Conversions between valid UTF-8 and UTF-16 (a lone surrogate becomes
// U+FFFD).
void appendUtf16(std::u16string& out, std::string_view utf8);
std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

// The first count characters of valid UTF-8 text (all of it when shorter).
std::string_view utf8Prefix(std::string_view utf8, std::size_t count);
// Whether a UTF-8 byte begins a character (is no continuation byte).
inline bool startsUtf8Char(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}
// The number of characters of UTF-8 text.
std::size_t utf8Length(std::string_view utf8);

// Text for a terminal, where control characters could move the cursor or
// start escape sequences: C0 and C1 controls and DEL become \xNN (\u0080
// to \u009F for C1 controls written in UTF-8), as does every byte that is
// not part of valid UTF-8; everything else is kept.
std::string printable(std::string_view bytes);

// The code point whose UTF-16 form covers text[i], a pair's low half
// included.
char32_t codePointAt(std::u16string_view text, std::size_t i);

// East Asian wide and fullwidth characters: ideographs, kana, hangul,
// fullwidth forms. A line may break between any two of them.
bool isEastAsianWide(char32_t c);

// The simple case folding of a letter for matching without regard to
// case: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
char32_t foldCase(char32_t c);

} // namespace platform
