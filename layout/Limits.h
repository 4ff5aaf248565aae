#pragma once

#include <algorithm>
#include <cstdint>

namespace layout {

// The ranges numbers from a page are brought into (TAttribute::Bounded):
// pixel sizes across and down fit the 16-bit coordinates of a line, and a
// list may count on from its largest number by more items than any page
// holds.
constexpr int MaxPixels = 32767;
constexpr int MaxListNumber = 1'000'000'000;

// Document Y goes no further down than this: the heights of tens of
// thousands of tall pictures or rows would otherwise run past 32 bits and
// the page's height wrap round to nothing. Nothing below it is ever shown.
constexpr std::int32_t MaxDocumentY = 1 << 30;

// Y moved down by Step, but not past MaxDocumentY (nor up, when it is there).
inline std::int32_t Below(std::int32_t Y, std::int64_t Step) {
    const std::int64_t To = std::int64_t{Y} + Step;
    return static_cast<std::int32_t>(
        Step <= 0 ? To : std::min<std::int64_t>(To, std::max(Y, MaxDocumentY)));
}

} // namespace layout
