/*
 * Converts between Windows-1252 and Unicode through one table for the bytes 0x80 to 0x9F; outside
 * that range a byte and its character have the same number, so both directions pass it through.
 */
#include "platform/Windows1252.h"

namespace platform {

namespace {

constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t windows1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : char16_t{byte};
}

std::optional<unsigned char> unicodeToWindows1252(char16_t unicode) {
    if (unicode < 0x80 || (unicode >= 0xA0 && unicode <= 0xFF))
        return static_cast<unsigned char>(unicode);
    // The position in the table gives the byte: U+201C stands at index 19 and becomes 0x93. U+0080
    // is not in the table, so it gives none.
    for (int i = 0; i < 32; ++i)
        if (HighControls[i] == unicode) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

std::string utf8FromWindows1252(std::string_view text) {
    std::string r;
    r.reserve(text.size());
    for (unsigned char b : text) {
        const char16_t u = windows1252ToUnicode(b);
        if (u < 0x80) {
            r += static_cast<char>(u);
        } else if (u < 0x800) {
            r += static_cast<char>(0xC0 | (u >> 6));
            r += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes are enough, as the largest character in the table is U+2122. U+20AC
            // becomes E2 82 AC.
            r += static_cast<char>(0xE0 | (u >> 12));
            r += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            r += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return r;
}

} // namespace platform
