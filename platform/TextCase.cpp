#include "platform/TextCase.h"

#include <algorithm>

namespace platform {

std::string asciiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = asciiUpper(c);
    return s;
}

std::string asciiLower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = asciiLower(c);
    return s;
}

bool asciiEqualNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

char ansiUpper(char c) {
    const auto b = static_cast<unsigned char>(c);
    // à to þ lie 0x20 above À to Þ, but for the division sign; four more
    // pairs lie among the typographic bytes; ß and µ have no capital.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A: // š
    case 0x9C: // œ
    case 0x9E: // ž
        return static_cast<char>(b - 0x10);
    case 0xFF: // ÿ
        return static_cast<char>(0x9F);
    default:
        return asciiUpper(c);
    }
}

std::string ansiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = ansiUpper(c);
    return s;
}

} // namespace platform
