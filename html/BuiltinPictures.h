#pragma once

#include "platform/Bitmap.h"

namespace platform {
class ImageDecoder;
}

namespace html {

// The built-in pictures as one document shows them: the placeholder drawn
// while images are off (32 x 32) and the sign for an image that cannot be
// obtained (27 x 30). Each is decoded on first use with the decoder asked
// for, and again when another is asked for; without a decoder a plain grey
// picture of the same size keeps layout working. Copies share the pictures.
class TBuiltinPictures {
public:
    platform::BitmapPtr Placeholder(platform::ImageDecoder* Decoder);
    platform::BitmapPtr Broken(platform::ImageDecoder* Decoder);

private:
    struct Decoded {
        platform::BitmapPtr Picture;
        const platform::ImageDecoder* By = nullptr;
    };
    Decoded PlaceholderPicture, BrokenPicture;
};

} // namespace html
