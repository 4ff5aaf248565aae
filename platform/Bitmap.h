#pragma once

#include "platform/Colour.h"

#include <memory>

namespace platform {

// A picture held by the platform (a decoded image, a mask, a resource
// bitmap). The layout engine sees only its size; canvases know how to draw
// the implementations they are paired with.
class Bitmap {
public:
    virtual ~Bitmap() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // True for one-bit masks: white (1) is transparent, black (0) opaque.
    virtual bool isMonochrome() const = 0;
    // The pixel as 0x00BBGGRR; for masks white or black.
    virtual Colour pixel(int x, int y) const = 0;
};

using BitmapPtr = std::shared_ptr<const Bitmap>;

} // namespace platform
