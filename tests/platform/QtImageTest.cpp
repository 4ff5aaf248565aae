#include "platform/QtImage.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using platform::ImageFormat;

std::vector<std::uint8_t> png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {bytes.begin(), bytes.end()};
}

TEST(QtImageDecoder, PicturesOfEverySizeGiveTheirSizeAndPixels) {
    platform::QtImageDecoder decoder;
    for (QSize size : {QSize(3, 2), QSize(600, 500), QSize(2000, 10)}) { // small, large, wide
        const auto bitmap = decoder.decode(png(size, Qt::blue), ImageFormat::Png);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width(), size.width());
        EXPECT_EQ(bitmap->height(), size.height());
        EXPECT_EQ(bitmap->pixel(size.width() - 1, size.height() - 1), platform::rgb(0, 0, 255));
        const QImage& image = static_cast<const platform::QtBitmap&>(*bitmap).image();
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
    }
}

// A large picture is decoded when its pixels are first wanted, so its
// layout needs only the size in its header; damage found then leaves a
// transparent picture of that size. A small one is judged at once.
TEST(QtImageDecoder, ALargePictureDamagedAfterItsHeaderIsTransparentOfItsSize) {
    platform::QtImageDecoder decoder;
    for (QSize size : {QSize(600, 500), QSize(3, 2)}) {
        std::vector<std::uint8_t> bytes = png(size, Qt::red);
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::size_t pixels = text.find("IDAT");
        ASSERT_NE(pixels, std::string_view::npos);
        for (std::size_t i = pixels + 4; i < bytes.size() - 12; ++i) bytes[i] ^= 0x5A;
        const auto bitmap = decoder.decode(bytes, ImageFormat::Png);
        if (size.width() < 100) {
            EXPECT_FALSE(bitmap);
            continue;
        }
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->width(), 600);
        const QImage& image = static_cast<const platform::QtBitmap&>(*bitmap).image();
        EXPECT_EQ(image.size(), size);
        EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
    }
}

} // namespace
