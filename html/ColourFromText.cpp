/*
 * Reads a colour by trying the name table first and hexadecimal second, writing Result only on
 * success.
 */
#include "html/ColourFromText.h"

#include "html/HtmlSymbols.h"

#include <string>

namespace html {

bool ColourFromText(std::string_view Text, platform::Colour& Result) {
    if (Text.empty()) return false;
    // Longer text is judged by its first ten characters, which also keeps the hex value within 40
    // bits.
    std::string s(Text.substr(0, 10));
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const auto& row : ColorTable) {
        if (row.Name == s) {
            Result = row.Value;
            return true;
        }
    }
    if (auto hash = s.find('#'); hash != std::string::npos) s.erase(hash, 1);
    // A whole-text hexadecimal number, as the platform's integer reader
    // takes "$" followed by hex digits.
    if (s.empty()) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    if (v > 0xFFFFFFFFu) return false;
    // Swaps the red and blue bytes: "#FF8000" becomes 0x0080FF. Bits above the lower 24 are
    // dropped.
    Result = static_cast<platform::Colour>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    return true;
}

} // namespace html
