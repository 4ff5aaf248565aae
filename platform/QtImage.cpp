/*
 * Decodes encoded pictures into bitmaps held as QImages, builds one-bit masks from a key colour
 * and combines a picture with its mask for drawing. The decoder turns small pictures into pixels
 * at once, but gives large ones to the bitmap still encoded, to be decoded by the first call that
 * needs their pixels. Masks mark see-through pixels white, and applying one clears the alpha
 * there. The result is kept with the mask's serial number, so drawing the same pair again costs
 * nothing.
 */
#include "platform/QtImage.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace platform {

namespace {

Colour fromQRgb(QRgb c) {
    return rgb(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

namespace {

// Counts from 1, which leaves 0 free to mean a mask that has no serial.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Pictures are drawn often and measured rarely: one fast format for all.
QImage drawable(QImage image) {
    // A palette picture with a see-through colour in its table counts as having alpha, so it
    // becomes ARGB32.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
    return image;
}

QImage read(const QByteArray& encoded, const QByteArray& format) {
    QBuffer buffer(const_cast<QByteArray*>(&encoded));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image)) return {};
    return image;
}

// Pictures of at least this many pixels (a megabyte and more decoded) wait
// to be drawn before they are decoded.
constexpr qint64 LazyPixels = 512 * 512;

} // namespace

// Keeps the image's format as given: a mask stays one-bit, and callers convert pictures with
// drawable() first.
QtBitmap::QtBitmap(QImage image)
    : size_(image.size()), image_(std::move(image)), serial_(nextSerial()) {}

QtBitmap::QtBitmap(QSize size, QByteArray encoded, QByteArray format)
    : size_(size), encoded_(std::move(encoded)), format_(std::move(format)), serial_(nextSerial()) {
}

// Bytes in encoded_ mean that decoding is still due; clearing them afterwards makes later calls
// return image_ directly.
const QImage& QtBitmap::image() const {
    if (!encoded_.isEmpty()) {
        QImage decoded = read(encoded_, format_);
        // A failed read gives a null image, whose size differs too. A transparent picture of the
        // announced size then stands in, so size_ stays true.
        if (decoded.size() != size_) {
            decoded = QImage(size_, QImage::Format_ARGB32);
            decoded.fill(Qt::transparent);
        }
        image_ = drawable(std::move(decoded));
        encoded_.clear();
        format_.clear();
    }
    return image_;
}

Colour QtBitmap::pixel(int x, int y) const {
    if (!image().valid(x, y)) return 0;
    // One-bit images answer through their colour table, whichever order it has.
    return fromQRgb(image_.pixel(x, y));
}

// Holds one result only: a call with another mask overwrites the image that an earlier reference
// points to.
const QImage& QtBitmap::maskedBy(const Bitmap& mask) const {
    const auto* qtMask = dynamic_cast<const QtBitmap*>(&mask);
    if (qtMask && maskedWith_ == qtMask->serial_ && !masked_.isNull()) return masked_;
    masked_ = image().convertToFormat(QImage::Format_ARGB32);
    const QImage m = toQImage(mask).convertToFormat(QImage::Format_Mono);
    // Qt's own conversions put white first, the decoder's masks black first.
    const int white = m.colorCount() == 2 && qGray(m.color(1)) > qGray(m.color(0)) ? 1 : 0;
    // Where the mask is smaller than the picture, the pixels beyond it stay as they are.
    const int w = std::min(masked_.width(), m.width()), h = std::min(masked_.height(), m.height());
    for (int y = 0; y < h; ++y) {
        // scanLine detaches masked_ from any data shared with image_, so the unmasked picture
        // keeps its pixels.
        auto* line = reinterpret_cast<QRgb*>(masked_.scanLine(y));
        for (int x = 0; x < w; ++x)
            if (m.pixelIndex(x, y) == white) line[x] = 0;
    }
    maskedWith_ = qtMask ? qtMask->serial_ : 0;
    return masked_;
}

QImage toQImage(const Bitmap& bitmap) {
    if (auto* q = dynamic_cast<const QtBitmap*>(&bitmap)) return q->image();
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const Colour c = bitmap.pixel(x, y);
            line[x] = qRgb(red(c), green(c), blue(c));
        }
    }
    if (bitmap.isMonochrome()) return image.convertToFormat(QImage::Format_Mono);
    return image;
}

BitmapPtr QtImageDecoder::decode(std::span<const std::uint8_t> bytes, ImageFormat format) {
    // Indexed by the value of ImageFormat, so the order must match that enum.
    static const char* const names[] = {"BMP", "GIF", "JPEG", "PNG"};
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, names[static_cast<int>(format)]);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    // Only the size has been read here, so damaged pixel data in a large picture still yields a
    // bitmap, not null. 512 x 512 waits; 512 x 511 is decoded now. The bytes are copied because
    // `data` merely refers to the caller's span.
    if (size.isValid() && qint64(size.width()) * size.height() >= LazyPixels)
        return std::make_shared<QtBitmap>(size, QByteArray(data.constData(), data.size()),
                                          names[static_cast<int>(format)]);
    QImage image;
    if (!reader.read(&image) || image.isNull()) return nullptr;
    return std::make_shared<QtBitmap>(drawable(std::move(image)));
}

BitmapPtr QtImageDecoder::makeMask(const Bitmap& picture, Colour key) {
    const QImage image = toQImage(picture).convertToFormat(QImage::Format_ARGB32);
    const QRgb k = qRgb(red(key), green(key), blue(key));
    QImage mask(image.size(), QImage::Format_Mono);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            // Qt's readers give a GIF's transparent pixels no alpha and an
            // arbitrary colour: those count as the key colour too.
            if (qAlpha(line[x]) == 0 || (line[x] | 0xFF000000u) == k) mask.setPixel(x, y, 1);
    }
    return std::make_shared<QtBitmap>(std::move(mask));
}

} // namespace platform
