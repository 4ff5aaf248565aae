/*
 * Converts text between UTF-8, UTF-16 and code points, and answers questions about single
 * characters, such as their width and folded case. Decoding is lenient: nextUtf8 takes whatever
 * bytes it finds, and values that are no character become ReplacementChar when appendUtf8 or
 * appendUtf16 writes them. printable() is strict instead, testing each character with
 * validUtf8Length and escaping the bytes that fail.
 */
#include "platform/Unicode.h"

#include <algorithm>
#include <iterator>

namespace platform {

void appendUtf8(std::string& out, char32_t c) {
    // Surrogates and values above U+10FFFF have no UTF-8 form. Callers may pass them unchecked, as
    // utf8FromUtf16 does with a lone surrogate.
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = ReplacementChar;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Needs i < text.size() and moves i on by at least one byte, so loops over it end. Following bytes
// are not checked, and the result may be a surrogate or exceed U+10FFFF, which the caller must
// handle.
char32_t nextUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // A stray continuation byte, 80 to BF, is also taken as the start of a two-byte character.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // Keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes. C3 A9 gives 3, then 3
    // * 64 + 0x29 = E9.
    char32_t c = lead & (0x3F >> extra);
    // A character cut off by the end of the text yields the bits gathered so far.
    for (int k = 0; k < extra && i < text.size(); ++k) c = (c << 6) | (byte(i++) & 0x3F);
    return c;
}

void appendUtf16(std::u16string& out, std::string_view utf8) {
    // Converted through a buffer on the stack and appended a piece at a
    // time, so the loop writes without checks and nothing is written twice.
    constexpr std::size_t Piece = 512;
    // The extra unit is for a surrogate pair: the buffer is emptied only at the top of the loop,
    // so a pair begun at 511 fills it to 513.
    char16_t buffer[Piece + 1];
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        if (n >= Piece) {
            out.append(buffer, n);
            n = 0;
        }
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            buffer[n++] = b;
            ++i;
            continue;
        }
        char32_t c = nextUtf8(utf8, i);
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = ReplacementChar;
        if (c < 0x10000) {
            buffer[n++] = static_cast<char16_t>(c);
        } else {
            // U+1F600 leaves F600, whose upper ten bits 3D give D83D and lower ten bits 200 give
            // DE00.
            c -= 0x10000;
            buffer[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
            buffer[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        }
    }
    out.append(buffer, n);
}

std::u16string utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    appendUtf16(out, utf8);
    return out;
}

std::string utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    // A lower bound, exact for ASCII: each code unit yields at least one byte.
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t u = utf16[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            appendUtf8(out, codePointAt(utf16, i));
            ++i;
        } else {
            appendUtf8(out, u); // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

// Counts characters as nextUtf8 steps over them, so a cut never falls inside one: a count of 1
// keeps both bytes of é. The result is a view into the caller's text.
std::string_view utf8Prefix(std::string_view utf8, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; i < utf8.size() && n < count; ++n) nextUtf8(utf8, i);
    return utf8.substr(0, std::min(i, utf8.size()));
}

std::size_t utf8Length(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), startsUtf8Char));
}

char32_t codePointAt(std::u16string_view text, std::size_t i) {
    const char16_t u = text[i];
    // An index on the low half of a pair steps back, so both halves give the same code point. A
    // lone surrogate is returned as it is.
    if (isLowSurrogate(u) && i > 0 && isHighSurrogate(text[i - 1])) --i;
    const char16_t h = text[i];
    if (isHighSurrogate(h) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
        return 0x10000 + ((char32_t{h} - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
    return h;
}

bool isEastAsianWide(char32_t c) {
    struct Range {
        char32_t from, to;
    };
    // Must stay sorted and free of overlaps for the binary search below.
    static constexpr Range Wide[] = {
        {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x2E80, 0x303E},
        {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
        {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
        {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1B000, 0x1B2FF},
        {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    if (c < Wide[0].from) return false;
    // Finds the first range that starts after c, so only the one before it can hold c. For 0x1200
    // that is 0x1100 to 0x115F, which ends too early.
    const auto* it = std::upper_bound(std::begin(Wide), std::end(Wide), c,
                                      [](char32_t v, const Range& r) { return v < r.from; });
    return it != std::begin(Wide) && c <= std::prev(it)->to;
}

// Maps one code point to one code point, so folding never changes the number of characters.
// Whatever no rule covers is returned unchanged.
char32_t foldCase(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    // Latin-1, Greek and Cyrillic capitals lie 32 below their small letters. 0xD7 is the
    // multiplication sign and 0x3A2 is unassigned, so both are left out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    // Greek capitals with tonos.
    if (c == 0x386) return 0x3AC;
    // The accented small letters lie at other distances: 0x388 goes to 0x3AD, and below 0x38E goes
    // to 0x3CD.
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    // Latin Extended-A pairs capitals and small letters as even and odd
    // code points, shifted by one from U+0139 to U+0148 and U+0179 to U+017E.
    if (c >= 0x100 && c <= 0x137) return c | 1;
    // Here the capitals are odd: 0x139 goes to 0x13A, which itself stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1;
    // The small form of Ÿ lies in Latin-1, outside this block.
    if (c == 0x178) return 0xFF;
    return c;
}

namespace {

// The length of the valid UTF-8 character at text[i] (overlong forms and
// surrogates are not valid), or 0.
std::size_t validUtf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    // C0 and C1 could only begin overlong forms of ASCII, and leads above F4 only values past
    // U+10FFFF.
    std::size_t n = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    // After E0, a second byte below A0 would encode less than U+0800; after ED, one from A0 up
    // would encode a surrogate.
    if (n == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) return 0;
    // Likewise F0 needs 90 or more to reach U+10000, and F4 less than 90 to stay within U+10FFFF.
    if (n == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) return 0;
    return n;
}

} // namespace

// Valid characters pass through unchanged, except control characters, line breaks and tabs
// included, which are escaped.
std::string printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto escape = [&](const char* prefix, unsigned char value) {
        static const char hex[] = "0123456789ABCDEF";
        out += prefix;
        out += hex[value >> 4];
        out += hex[value & 15];
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = validUtf8Length(bytes, i);
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (n == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)
            escape("\\u00", static_cast<unsigned char>(bytes[i + 1]));
        else if (n == 0 || lead < 0x20 || lead == 0x7F)
            escape("\\x", lead); // an invalid byte goes alone
        else
            out.append(bytes.substr(i, n));
        // After an invalid byte the scan resumes at the very next one, so E2 82 41 prints as
        // \xE2\x82A and the letter survives.
        i += std::max<std::size_t>(n, 1);
    }
    return out;
}

} // namespace platform
