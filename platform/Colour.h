#pragma once

#include <cstdint>

namespace platform {

// 0x00BBGGRR; a negative value -(k + 1) names system colour k; drawing
// colours taken from HTML carry the palette-relative flag.
using Colour = std::int32_t;

inline constexpr Colour PaletteRelative = 0x02000000;
inline constexpr Colour NoColour = -1 - 0x7fff; // "unset" marker for optional colours

inline constexpr Colour rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}
inline constexpr int red(Colour c) {
    return c & 0xff;
}
inline constexpr int green(Colour c) {
    return (c >> 8) & 0xff;
}
inline constexpr int blue(Colour c) {
    return (c >> 16) & 0xff;
}

// System colour indexes used by the program (value is -(index + 1)).
inline constexpr Colour clWindow = -6;     // window background
inline constexpr Colour clWindowText = -9; // window text
inline constexpr Colour clBtnFace = -16;   // button face
inline constexpr Colour clBtnShadow = -17; // button shadow
inline constexpr Colour clBtnText = -19;   // button text
inline constexpr Colour clBtnHighlight = -21;
inline constexpr Colour clHighlight = -14;
inline constexpr Colour clHighlightText = -15;

// The plain 0x00BBGGRR value to paint with: system colours are resolved
// against the classic Windows defaults and the palette flag is dropped.
Colour resolveColour(Colour c);

} // namespace platform
