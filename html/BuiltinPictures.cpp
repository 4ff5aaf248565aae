/*
 * Decodes the built-in pictures on demand and keeps one result per picture, tied to the decoder
 * that was asked for.
 */
#include "html/BuiltinPictures.h"

#include "html/BuiltinImages.h"
#include "platform/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace html {

namespace {

// Being a template lets this free function take the class's private Decoded type without naming
// it.
template <class D>
platform::BitmapPtr Decode(D& Slot, platform::ImageDecoder* Decoder, const std::uint8_t* Bytes,
                           std::size_t Size, int W, int H) {
    if (!Slot.Picture || Slot.By != Decoder) {
        Slot.By = Decoder;
        Slot.Picture =
            Decoder ? Decoder->decode({Bytes, Size}, platform::ImageFormat::Bmp) : nullptr;
        if (!Slot.Picture) Slot.Picture = std::make_shared<platform::PixelBitmap>(W, H, 0xC0C0C0);
    }
    return Slot.Picture;
}

} // namespace

platform::BitmapPtr TBuiltinPictures::Placeholder(platform::ImageDecoder* Decoder) {
    return Decode(PlaceholderPicture, Decoder, PlaceholderBmp, PlaceholderBmpSize, 32, 32);
}

platform::BitmapPtr TBuiltinPictures::Broken(platform::ImageDecoder* Decoder) {
    return Decode(BrokenPicture, Decoder, BrokenBmp, BrokenBmpSize, 27, 30);
}

} // namespace html
