#pragma once

#include "platform/Colour.h"

#include <string>

namespace platform {

// Turns a GIF into an 8-bit bitmap file while a web is compiled (a compiled
// web keeps its GIFs as bitmaps). The program installs the implementation
// over its image library. Calls may come from several threads at once, each
// with its own target.
class GifConverter {
public:
    virtual ~GifConverter() = default;
    // 0 for success, else one of the GifError numbers.
    // Transparent pixels are written in `transparent` (-1: the GIF has no
    // transparent colour), which the entry names so the viewer can mask them.
    virtual int ConvertGif(const std::string& gif, const std::string& bitmap,
                           Colour transparent) = 0;
};

// The converter's error numbers.
namespace GifError {
constexpr int UnsupportedFeature = 1;
constexpr int ReadError = 2;
constexpr int NoMemory = 3;
constexpr int BadPalette = 4;
constexpr int ColourReduction = 5;
constexpr int InvalidStructure = 6;
constexpr int WriteError = 7;
constexpr int TemporaryFile = 8;
constexpr int CannotOpenInput = 9;
constexpr int CannotCreateOutput = 10;
constexpr int CannotDither = 11;
} // namespace GifError

} // namespace platform
