/*
 * Keeps a picture as one vector of colours, row after row, so pixel (x, y) sits at y * w + x.
 */
#include "platform/ImageDecoder.h"

#include <algorithm>

namespace platform {

PixelBitmap::PixelBitmap(int width, int height, Colour fill, bool monochrome)
    : w(std::max(width, 0)), h(std::max(height, 0)), mono(monochrome),
      pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

Colour PixelBitmap::pixel(int x, int y) const {
    // Reading outside the picture gives 0.
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    return pixels[static_cast<std::size_t>(y) * w + x];
}

void PixelBitmap::setPixel(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    pixels[static_cast<std::size_t>(y) * w + x] = c;
}

} // namespace platform
