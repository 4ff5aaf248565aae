#pragma once

#include <cstdint>
#include <string>

namespace layout {

// The list marker a paragraph draws.
enum class TListKind : std::uint8_t { None = 0, Numbered = 1, Bulleted = 2, Definition = 3 };

// How a marker is written: TYPE of OL, UL and LI. Default draws what a list
// without TYPE always drew.
enum class TListStyle : std::uint8_t {
    Default,
    Decimal,
    UpperAlpha,
    LowerAlpha,
    UpperRoman,
    LowerRoman,
    Disc,
    Circle,
    Square
};

// The TYPE word of a list or item; Default for none or one not known. Number
// types are case-sensitive ("A" and "a" differ), bullet names are not.
TListStyle ListStyleOf(const std::string& Type);

// The text of a numbered item's marker, "3." or "C." or "iii.".
std::string NumberMarker(int Number, TListStyle Style);

} // namespace layout
