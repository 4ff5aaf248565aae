#pragma once

#include <cstdint>

namespace layout {

// The ranges numbers from a page are brought into (TAttribute::Bounded):
// pixel sizes across and down fit the 16-bit coordinates of a line, and a
// list may count on from its largest number by more items than any page
// holds.
constexpr int MaxPixels = 32767;
constexpr int MaxListNumber = 1'000'000'000;

} // namespace layout
