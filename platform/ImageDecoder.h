#pragma once

#include "platform/Bitmap.h"
#include "platform/Colour.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

enum class ImageFormat { Bmp, Gif, Jpeg, Png };

// Turns encoded image bytes into platform bitmaps. The core libraries use
// only this interface; each document is given the one that reads its
// pictures (the Qt implementation in the program, none: images fail to load,
// as with a missing image library).
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // Null when the bytes are not a readable image of that format.
    virtual BitmapPtr decode(std::span<const std::uint8_t> bytes, ImageFormat format) = 0;
    // One-bit mask of the picture's size: pixels of colour key become white
    // (transparent), all others black.
    virtual BitmapPtr makeMask(const Bitmap& picture, Colour key) = 0;
};

// A plain in-memory bitmap, for pictures made without a decoder (fallback
// resource pictures, masks in tests).
class PixelBitmap : public Bitmap {
public:
    PixelBitmap(int width, int height, Colour fill = 0, bool monochrome = false);
    int width() const override { return w; }
    int height() const override { return h; }
    bool isMonochrome() const override { return mono; }
    Colour pixel(int x, int y) const override;
    void setPixel(int x, int y, Colour c);

private:
    int w, h;
    bool mono;
    std::vector<Colour> pixels;
};

} // namespace platform
