#pragma once

#include "platform/Bitmap.h"
#include "platform/ImageDecoder.h"

#include <QImage>

#include <cstdint>

namespace platform {

// A platform bitmap held as a QImage. One-bit masks are Format_Mono whose
// white pixels are the transparent ones, in either colour-table order.
class QtBitmap : public Bitmap {
public:
    explicit QtBitmap(QImage image);
    // A picture of `size` decoded from `encoded` (in Qt's `format`) when its
    // pixels are first asked for: a page lays out with its pictures' sizes
    // and draws only those in view. One that then fails to decode is
    // transparent.
    QtBitmap(QSize size, QByteArray encoded, QByteArray format);
    int width() const override { return size_.width(); }
    int height() const override { return size_.height(); }
    bool isMonochrome() const override { return image().depth() == 1; }
    Colour pixel(int x, int y) const override;
    const QImage& image() const;

    // The picture with the mask's white pixels made fully transparent;
    // remembered for the last Qt mask so repainting costs nothing.
    const QImage& maskedBy(const Bitmap& mask) const;

private:
    QSize size_;
    mutable QImage image_;
    mutable QByteArray encoded_, format_; // until decoded
    // Bitmaps are told apart by serial number, not address: a freed mask's
    // address may come back with another mask.
    std::uint64_t serial_;
    mutable std::uint64_t maskedWith_ = 0;
    mutable QImage masked_;
};

// Any platform bitmap as a QImage (a copy for bitmaps not made by Qt).
QImage toQImage(const Bitmap& bitmap);

// The image readers of Qt behind the decoder interface.
class QtImageDecoder : public ImageDecoder {
public:
    BitmapPtr decode(std::span<const std::uint8_t> bytes, ImageFormat format) override;
    BitmapPtr makeMask(const Bitmap& picture, Colour key) override;
};

} // namespace platform
