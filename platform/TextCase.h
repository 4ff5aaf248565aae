#pragma once

#include <string>
#include <string_view>

// Case folding of 8-bit text, the same under every locale (the C library's
// toupper follows the one the application object sets).
//
// ASCII folding changes only the letters a to z: tag, attribute and entity
// names, keywords, file and stored names. ANSI folding also changes the
// letters of Windows-1252 (é to É, š to Š, ÿ to Ÿ), as the window system
// upper-cases text that people wrote. The Unicode text of the model folds
// with foldCase (platform/Unicode.h).
namespace platform {

constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string asciiUpper(std::string_view text);
std::string asciiLower(std::string_view text);
// Equal when the letters a to z are compared without regard to case.
bool asciiEqualNoCase(std::string_view a, std::string_view b);

char ansiUpper(char c);
std::string ansiUpper(std::string_view text);

} // namespace platform
