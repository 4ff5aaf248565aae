#include "compiler/SpecialComments.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace compiler {

namespace {

constexpr std::size_t MaxNumberChars = 32;
constexpr std::size_t MaxStringChars = 63;

// Where the value after the first `tag` starts (text already upper case).
std::optional<std::size_t> valueAfter(std::string_view upperText, std::string_view tag) {
    std::size_t at = upperText.find(platform::ansiUpper(tag));
    if (at == std::string_view::npos) return std::nullopt;
    return at + tag.size();
}

// Digits only, no sign. A value past 32 bits is held at the largest level,
// so a page nobody can reach never opens for everybody.
std::int32_t numberAt(std::string_view text, std::size_t at) {
    std::string_view window = text.substr(at, MaxNumberChars);
    std::int64_t value = 0;
    for (char c : window) {
        if (c < '0' || c > '9') break;
        value = std::min<std::int64_t>(value * 10 + (c - '0'),
                                       std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(value);
}

std::string stringAt(std::string_view text, std::size_t at) {
    std::string_view window = text.substr(at, MaxStringChars);
    std::size_t end = window.find("-->");
    return end == std::string_view::npos ? std::string() : std::string(window.substr(0, end));
}

} // namespace

void scanSpecialComments(std::span<const std::uint8_t> page, store::TCompDef& fields) {
    // A longer page has its last scanned byte turned into the end mark.
    std::size_t length = page.size() > SpecialCommentSpan ? SpecialCommentSpan - 1 : page.size();
    std::string_view text(reinterpret_cast<const char*>(page.data()), length);
    text = text.substr(0, text.find('\0'));
    // Found in any case, as the window system upper-cases ANSI text.
    const std::string upper = platform::ansiUpper(text);

    if (auto at = valueAfter(upper, "<!--PrintSequence="))
        fields.PrintSequence = numberAt(text, *at);
    if (auto at = valueAfter(upper, "<!--SecurityDLL=")) {
        fields.SecurityDLL = stringAt(text, *at).substr(0, 8);
        if (auto level = valueAfter(upper, "<!--SecurityLevel="))
            fields.SecurityLevel = numberAt(text, *level);
        if (auto alternate = valueAfter(upper, "<!--SecurityAlternate="))
            fields.SecurityAlternate = stringAt(text, *alternate).substr(0, 128);
    }
    if (auto at = valueAfter(upper, "<!--HelpContext=")) fields.HelpContext = numberAt(text, *at);
}

} // namespace compiler
