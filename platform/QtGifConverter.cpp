#include "platform/QtGifConverter.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace platform {

namespace {

// Qt hands most GIFs over in 32 bits. A picture of at most 256 colours keeps
// them exactly; only a larger one goes through Qt's colour reduction.
QImage toPalette(const QImage& image) {
    if (image.format() == QImage::Format_Indexed8) return image;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> table;
    QHash<QRgb, int> index;
    QImage out(argb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* target = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = qAlpha(line[x]) == 0 ? 0 : line[x];
            auto it = index.find(c);
            if (it == index.end()) {
                if (table.size() == 256) return image.convertToFormat(QImage::Format_Indexed8);
                it = index.insert(c, static_cast<int>(table.size()));
                table.push_back(c);
            }
            target[x] = static_cast<uchar>(*it);
        }
    }
    out.setColorTable(table);
    return out;
}

// The bytes of a bitmap file depend on nothing but the picture: each row's
// padding to four bytes is zero (Qt leaves it as the memory was), and the
// resolution is that of a 96-dpi screen, whichever screen (or none) the
// program runs with.
void settle(QImage& image) {
    const int used = (image.width() * image.depth() + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        std::fill(image.scanLine(y) + used, image.scanLine(y) + image.bytesPerLine(), uchar(0));
    constexpr int DotsPerMeter = 3780; // 96 dots per inch
    image.setDotsPerMeterX(DotsPerMeter);
    image.setDotsPerMeterY(DotsPerMeter);
}

} // namespace

int QtGifConverter::ConvertGif(const std::string& gif, const std::string& bitmap,
                               Colour transparent) {
    using namespace GifError;
    const QString source = QString::fromStdString(gif);
    if (!QFileInfo(source).isReadable()) return CannotOpenInput;
    QImageReader reader(source, "GIF");
    reader.setDecideFormatFromContent(false);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return reader.error() == QImageReader::DeviceError ? ReadError : InvalidStructure;
    image = toPalette(image);
    if (image.isNull() || image.colorCount() == 0) return ColourReduction;
    // Qt's reader gives the transparent entry no alpha and no colour of its
    // own; a bitmap has no alpha, so the entry takes the colour the GIF names.
    QList<QRgb> table = image.colorTable();
    const QRgb key = transparent < 0
                         ? qRgb(255, 255, 255)
                         : qRgb(red(transparent), green(transparent), blue(transparent));
    for (QRgb& c : table) c = qAlpha(c) == 255 ? c : key;
    // Qt writes small palettes in 4 bits; a full table keeps every bitmap 8-bit.
    table.resize(256, qRgb(0, 0, 0));
    image.setColorTable(table);
    settle(image);
    QImageWriter writer(QString::fromStdString(bitmap), "BMP");
    if (!writer.write(image))
        return writer.error() == QImageWriter::DeviceError ? CannotCreateOutput : WriteError;
    return 0;
}

} // namespace platform
