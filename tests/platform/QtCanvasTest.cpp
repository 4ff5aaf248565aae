#include "platform/QtCanvas.h"
#include "platform/QtImage.h"
#include "platform/Windows1252.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A white image with a QtCanvas painting on it.
struct Surface {
    // Members are destroyed in reverse order, so the canvas goes before the painter it was built
    // on, and the painter before the image it paints.
    QImage image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<QtCanvas> canvas;
    explicit Surface(int width = 200) : image(width, 100, QImage::Format_RGB32) {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        canvas = std::make_unique<QtCanvas>(*painter);
    }
    QImage done() {
        canvas.reset();
        painter->end();
        return image;
    }
};

// The bounding box of the pixels that are not white, or an empty rect.
QRect Inked(const QImage& image) {
    // A null rect adds nothing to a union, so the first inked pixel sets the box. QRect::right()
    // and bottom() are the last pixel inside: ink in columns 10 to 19 gives right() 19, not 20.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

std::vector<std::uint8_t> Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return {bytes.begin(), bytes.end()};
}

Font Sans(int size, bool bold = false) {
    Font f;
    f.name = "Arial";
    f.pointSize = size;
    f.bold = bold;
    return f;
}

} // namespace

TEST(QtCanvas, DecodesWindows1252) {
    // Windows-1252 departs from Latin-1 between 0x80 and 0x9F: 0x80 is the euro sign. 0x81 has no
    // character assigned and passes through as U+0081, while 0xA0 and 0xE9 keep their value.
    struct Case {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {{'A', u'A'},       {0x80, u'\u20AC'}, {0x85, u'\u2026'}, {0x93, u'\u201C'},
                 {0x9F, u'\u0178'}, {0x81, u'\u0081'}, {0xA0, u'\u00A0'}, {0xE9, u'\u00E9'}};
    for (const auto& c : cases) EXPECT_EQ(windows1252ToUnicode(c.byte), c.unicode) << int(c.byte);
}

TEST(QtCanvas, ExtentIsTheSumOfAdvances) {
    Surface s;
    s.canvas->setFont(Sans(12));
    const Size whole = s.canvas->textExtent(u"Hello, world");
    int sum = 0;
    // Each character is measured alone and the whole-pixel widths are added. Kerning, or rounding
    // only the total, could break the equality.
    for (char16_t c : std::u16string(u"Hello, world"))
        sum += s.canvas->textExtent(std::u16string(1, c)).cx;
    EXPECT_EQ(whole.cx, sum);
    EXPECT_GT(whole.cx, 0);
    const TextMetrics m = s.canvas->textMetrics();
    EXPECT_EQ(whole.cy, m.height);
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GT(m.descent, 0);

    s.canvas->setFont(Sans(24));
    EXPECT_GT(s.canvas->textExtent(u"Hello, world").cx, whole.cx);
    EXPECT_EQ(s.canvas->textExtent(u"").cx, 0);
}

TEST(QtCanvas, ScriptsThatNeedShapingGoToQtWhole) {
    // Joined Arabic letters are narrower than the same letters alone, and
    // the canvas measures what Qt paints.
    Surface s(400);
    Font f = Sans(16);
    f.name = "DejaVu Sans";
    s.canvas->setFont(f);
    const std::u16string word =
        u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645";
    const int whole = s.canvas->textExtent(word).cx;
    int alone = 0;
    for (char16_t c : word) alone += s.canvas->textExtent(std::u16string(1, c)).cx;
    EXPECT_GT(whole, 0);
    EXPECT_NE(whole, alone);
    // Measured for the image as device, so that Qt uses the same resolution as the canvas.
    const QFontMetrics fm(s.canvas->qfont(f), &s.image);
    EXPECT_EQ(whole, fm.horizontalAdvance(QString::fromStdU16String(word)));
    s.canvas->drawText(10, 50, word, 0);
    const QRect ink = Inked(s.done());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right(), 10 + whole + 2);
}

TEST(QtCanvas, OnlyWhatNoFontHasIsBoxed) {
    // A script no installed font shows, found on this machine.
    struct Candidate {
        QFontDatabase::WritingSystem system;
        std::u16string text;
    } candidates[] = {
        {QFontDatabase::Devanagari, u"\u0928\u092E\u0938\u094D\u0924\u0947"},
        {QFontDatabase::Ogham, u"\u1681\u1682\u1683"},
        {QFontDatabase::Runic, u"\u16A0\u16A2\u16A6"},
        {QFontDatabase::Nko, u"\u07CA\u07CB\u07CC"},
        {QFontDatabase::Tibetan, u"\u0F40\u0F41\u0F42"},
    };
    const Candidate* missing = nullptr;
    for (const Candidate& c : candidates)
        if (!missing && QFontDatabase::families(c.system).isEmpty()) missing = &c;
    if (!missing) GTEST_SKIP() << "every candidate script has a font on this machine";

    const std::u16string before = u"from(\"", after = u"\");";
    const std::u16string mixed = before + missing->text + after;
    Surface a(400), b(400);
    a.canvas->setFont(Sans(16));
    b.canvas->setFont(Sans(16));
    // Measured piece by piece: the punctuation after the boxes keeps its own
    // advances, as it keeps its glyphs.
    const int boxesEnd = a.canvas->textExtent(before + missing->text).cx;
    EXPECT_EQ(a.canvas->textExtent(mixed).cx, boxesEnd + a.canvas->textExtent(after).cx);
    a.canvas->drawText(10, 50, mixed, 0);
    b.canvas->drawText(10 + boxesEnd, 50, after, 0);
    const QImage withBoxes = a.done(), alone = b.done();
    // Right of the boxes the same glyphs stand in the same place (boxes
    // would reach from the baseline to the ascent).
    const int from = 10 + boxesEnd + 1;
    const QRect ink = Inked(alone.copy(from, 0, 400 - from, 100));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(Inked(withBoxes.copy(from, 0, 400 - from, 100)), ink);
}

TEST(QtCanvas, ARightToLeftRunStandsFromRightToLeft) {
    // The full stop after the Hebrew letter belongs to a right-to-left run
    // here, so it stands left of the letter; Qt is not left to guess.
    Surface run(200), parts(200);
    run.canvas->setFont(Sans(20));
    parts.canvas->setFont(Sans(20));
    const std::u16string alef = u"\u05D0", stop = u".";
    const int stopWidth = parts.canvas->textExtent(stop).cx;
    run.canvas->setRightToLeft(true);
    run.canvas->drawText(10, 50, alef + stop, 0);
    parts.canvas->drawText(10, 50, stop, 0);
    parts.canvas->drawText(10 + stopWidth, 50, alef, 0);
    const QImage a = run.done(), b = parts.done();
    ASSERT_FALSE(Inked(b).isEmpty());
    EXPECT_EQ(Inked(a), Inked(b));
    EXPECT_EQ(Inked(a.copy(0, 0, 10 + stopWidth, 100)), Inked(b.copy(0, 0, 10 + stopWidth, 100)));
}

TEST(QtCanvas, TextStaysInsideItsCellAndClip) {
    Surface s;
    s.canvas->setFont(Sans(12));
    const Size ext = s.canvas->textExtent(u"Mmmm");
    const TextMetrics m = s.canvas->textMetrics();
    // The y given to drawText is the baseline, so ink may reach up by the ascent and down by the
    // descent. Two pixels of slack at the sides allow for glyphs that overhang their cell.
    s.canvas->drawText(10, 40, u"Mmmm", 0);
    QImage out = s.done();
    QRect ink = Inked(out);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10 - 2);
    EXPECT_LE(ink.right(), 10 + ext.cx + 2);
    EXPECT_GE(ink.top(), 40 - m.ascent);
    EXPECT_LE(ink.bottom(), 40 + m.descent);

    Surface c;
    c.canvas->setFont(Sans(12));
    // The clip's right edge is outside it: text from x 10 may ink columns 10 to 14 only. The ink
    // must not be empty either, or dropping clipped text altogether would pass.
    Rect clip{0, 0, 15, 100};
    c.canvas->drawText(10, 40, u"Mmmm", 0, &clip);
    ink = Inked(c.done());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.right(), 15);
}

TEST(QtCanvas, DrawnTextEndsWhereItWasMeasured) {
    // Runs drawn one after another at their measured positions must not
    // overlap or leave gaps, whatever fractional advances the font has.
    for (const char* face : {"Courier New", "Times New Roman", "Arial"}) {
        Surface s(700);
        Font f = Sans(11);
        f.name = face;
        s.canvas->setFont(f);
        const std::u16string text(40, u'm');
        const int w = s.canvas->textExtent(text).cx;
        const int last = s.canvas->textExtent(u"m").cx;
        // Keeps the text clear of the image's right edge, which would cut off ink that ran too far
        // and hide the error.
        ASSERT_LT(w, 690) << face;
        s.canvas->drawText(5, 50, text, 0);
        const QRect ink = Inked(s.done());
        // The last letter starts at 5 + w - last, and the ink must reach its cell. Forty letters
        // magnify small errors: 0.4 pixel lost on each would end the text 16 pixels early.
        EXPECT_GE(ink.right(), 5 + w - last) << face;
        EXPECT_LE(ink.right(), 5 + w + 1) << face;
    }
}

TEST(QtCanvas, ControlCharactersDrawAsBlanks) {
    Surface s;
    s.canvas->setFont(Sans(12));
    s.canvas->drawText(5, 40, u"\x01\t\x81\x9d", 0);
    EXPECT_TRUE(Inked(s.done()).isEmpty());
}

TEST(QtCanvas, PaintsOnAPrinter) {
    QTemporaryDir dir;
    const QString file = dir.filePath("page.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    {
        // The inner block destroys the canvas and then the painter, which finishes the PDF before
        // its size is read.
        QPainter painter(&printer);
        QtCanvas canvas(painter);
        EXPECT_TRUE(canvas.isPrinter());
        EXPECT_EQ(canvas.pixelsPerInch(), printer.resolution());
        // At 1200 pixels per inch, for instance, the height should be near 200 and may be 100 to
        // 300, as a line is not exactly as high as its point size.
        canvas.setFont(Sans(12));
        // Twelve points are a sixth of an inch of pixels on any device.
        EXPECT_NEAR(canvas.textMetrics().height, printer.resolution() / 6,
                    printer.resolution() / 12);
        canvas.drawText(100, 200, u"Printed text", 0);
        canvas.fillRect({100, 300, 400, 400}, rgb(255, 0, 0));
    }
    EXPECT_GT(QFileInfo(file).size(), 500);
}

TEST(QtCanvas, RectanglesAndColours) {
    Surface s;
    s.canvas->fillRect({10, 10, 20, 20}, rgb(255, 0, 0));
    // The palette flag is or-ed into the colour value and must not alter the blue that is painted.
    s.canvas->frameRect({30, 10, 40, 20}, rgb(0, 0, 255) | PaletteRelative);
    s.canvas->fillRect({50, 10, 50, 20}, 0); // empty: nothing
    QImage out = s.done();
    EXPECT_EQ(out.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(19, 19), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(20, 20), qRgb(255, 255, 255)); // right and bottom are outside
    EXPECT_EQ(out.pixel(30, 15), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(39, 15), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(35, 15), qRgb(255, 255, 255)); // a frame leaves the inside alone
    EXPECT_EQ(out.pixel(50, 15), qRgb(255, 255, 255));
}

TEST(QtCanvas, LinesCoverTheirStartAndStopBeforeTheirEnd) {
    struct Case {
        Point from, to;
        QRect covered;
    };
    for (auto [from, to, covered] : std::vector<Case>{
             {{10, 5}, {20, 5}, QRect(10, 5, 10, 1)}, // rightwards: 10..19
             {{20, 7}, {10, 7}, QRect(11, 7, 10, 1)}, // leftwards: 20..11
             {{5, 10}, {5, 20}, QRect(5, 10, 1, 10)}, // downwards
             {{7, 20}, {7, 10}, QRect(7, 11, 1, 10)}, // upwards
         }) {
        Surface s;
        s.canvas->drawLine(from, to, 0);
        // The exact box also checks that the line is one pixel thick. Leftwards, columns 20 down
        // to 11 make QRect(11, 7, 10, 1): the start is inked, the end at 10 is not.
        EXPECT_EQ(Inked(s.done()), covered)
            << from.x << "," << from.y << " to " << to.x << "," << to.y;
    }
    // A frame drawn corner to corner, as raised and sunken borders are, closes.
    Surface s;
    const Point corners[] = {{10, 40}, {10, 10}, {40, 10}, {40, 40}, {10, 40}};
    // Each side leaves out its end, which the next side inks as its start. The last one stops
    // short of (10, 40), already inked by the first.
    for (int i = 0; i < 4; ++i) s.canvas->drawLine(corners[i], corners[i + 1], 0);
    QImage out = s.done();
    for (Point p : corners) EXPECT_EQ(out.pixel(p.x, p.y), qRgb(0, 0, 0)) << p.x << "," << p.y;
}

TEST(QtCanvas, MaskedBitmapLeavesTransparentPixels) {
    // A 2x1 picture: red and green; the mask makes green transparent.
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    pic.setPixel(1, 0, qRgb(0, 255, 0));
    QtImageDecoder decoder;
    auto picture = std::make_shared<QtBitmap>(pic);
    auto mask = decoder.makeMask(*picture, rgb(0, 255, 0));
    ASSERT_TRUE(mask->isMonochrome());
    EXPECT_EQ(mask->pixel(0, 0), 0);
    EXPECT_EQ(mask->pixel(1, 0), 0xFFFFFF);

    // Pixels a reader left without alpha are transparent whatever their colour.
    QImage clear(2, 1, QImage::Format_ARGB32);
    clear.setPixel(0, 0, qRgba(0, 0, 255, 0));
    clear.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // The first pixel is blue, not the red asked for, and still turns white in the mask because
    // its alpha is 0. The opaque blue one stays black.
    auto alphaMask = decoder.makeMask(QtBitmap(clear), rgb(255, 0, 0));
    EXPECT_EQ(alphaMask->pixel(0, 0), 0xFFFFFF);
    EXPECT_EQ(alphaMask->pixel(1, 0), 0);

    Surface s;
    // Two source pixels stretched over 20 columns take ten each, so x = 2 falls in the red half
    // and x = 17 in the green, both well away from the seam.
    s.canvas->drawMasked(*picture, *mask, {0, 0, 20, 10});
    s.canvas->drawBitmap(*picture, {0, 20, 20, 30});
    QImage out = s.done();
    EXPECT_EQ(out.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(17, 5), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(17, 25), qRgb(0, 255, 0)); // unmasked copy

    // Another mask on the same picture is not served the first one's result.
    auto other = decoder.makeMask(*picture, rgb(255, 0, 0));
    Surface t;
    // Only the mask differs between these draws. A result cached by picture alone would paint red
    // at (2, 25) and leave (17, 25) white.
    t.canvas->drawMasked(*picture, *mask, {0, 0, 20, 10});
    t.canvas->drawMasked(*picture, *other, {0, 20, 20, 30});
    out = t.done();
    EXPECT_EQ(out.pixel(2, 25), qRgb(255, 255, 255));
    EXPECT_EQ(out.pixel(17, 25), qRgb(0, 255, 0));
}

TEST(QtCanvas, MasksFromAnySourceMakeTheirWhitePixelsTransparent) {
    // White means transparent whatever the mask's colour table: a mask made
    // without the decoder, and one in Qt's own one-bit order (white first).
    QImage pic(2, 1, QImage::Format_RGB32);
    pic.setPixel(0, 0, qRgb(255, 0, 0));
    pic.setPixel(1, 0, qRgb(0, 255, 0));
    auto plain = std::make_shared<PixelBitmap>(2, 1, 0, true);
    plain->setPixel(1, 0, 0xFFFFFF);
    QImage rgbMask(2, 1, QImage::Format_RGB32);
    rgbMask.setPixel(0, 0, qRgb(0, 0, 0));
    rgbMask.setPixel(1, 0, qRgb(255, 255, 255));
    // Index 0 stands for white here, so bits read without the colour table would invert the mask.
    auto qtOrder = std::make_shared<QtBitmap>(rgbMask.convertToFormat(QImage::Format_Mono));
    ASSERT_TRUE(qtOrder->isMonochrome());
    for (const BitmapPtr& mask : {BitmapPtr(plain), BitmapPtr(qtOrder)}) {
        EXPECT_EQ(mask->pixel(0, 0), 0);
        EXPECT_EQ(mask->pixel(1, 0), 0xFFFFFF);
        Surface s;
        s.canvas->drawMasked(QtBitmap(pic), *mask, {0, 0, 20, 10});
        QImage out = s.done();
        EXPECT_EQ(out.pixel(2, 5), qRgb(255, 0, 0));
        EXPECT_EQ(out.pixel(17, 5), qRgb(255, 255, 255));
    }
}

TEST(QtCanvas, FontPixelsFollowTheDeviceResolution) {
    // The same point size on a device of twice the resolution (a printer
    // page, say) is twice as many pixels.
    auto extentAt = [](int dpi) {
        QImage image(50, 50, QImage::Format_RGB32);
        // Set before the painter opens, as the canvas takes its resolution from the device. 192
        // per inch is stored as 7559 per metre, or 191.9986 per inch, so reading it back needs
        // rounding, not truncation.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        QPainter painter(&image);
        QtCanvas canvas(painter);
        EXPECT_EQ(canvas.pixelsPerInch(), dpi);
        canvas.setFont(Sans(10));
        return std::pair(canvas.textExtent(u"Wide text").cx, canvas.textMetrics().height);
    };
    const auto [w96, h96] = extentAt(96);
    const auto [w192, h192] = extentAt(192);
    // Hinting and rounding keep glyphs from scaling exactly: a width of 70 at 96 per inch allows
    // 131 to 149 at 192.
    EXPECT_NEAR(w192, 2 * w96, w96 / 10 + 2);
    EXPECT_NEAR(h192, 2 * h96, h96 / 10 + 2);
}

TEST(QtImageDecoder, DecodesByFormatOnly) {
    QImage pic(5, 3, QImage::Format_RGB32);
    pic.fill(qRgb(10, 20, 30));
    QtImageDecoder decoder;
    struct Case {
        const char* writer;
        ImageFormat format;
    } cases[] = {{"BMP", ImageFormat::Bmp}, {"PNG", ImageFormat::Png}, {"JPEG", ImageFormat::Jpeg}};
    for (const auto& c : cases) {
        auto bytes = Encode(pic, c.writer);
        auto bitmap = decoder.decode(bytes, c.format);
        ASSERT_TRUE(bitmap) << c.writer;
        EXPECT_EQ(bitmap->width(), 5);
        EXPECT_EQ(bitmap->height(), 3);
        // The bytes of one format are not an image of another.
        EXPECT_FALSE(decoder.decode(bytes, c.format == ImageFormat::Png ? ImageFormat::Gif
                                                                        : ImageFormat::Png));
    }
    // Colours are compared for BMP, which stores them exactly; JPEG is lossy and may shift them.
    EXPECT_EQ(decoder.decode(Encode(pic, "BMP"), ImageFormat::Bmp)->pixel(1, 1), rgb(10, 20, 30));
    const std::vector<std::uint8_t> junk(100, 0x42);
    for (auto f : {ImageFormat::Bmp, ImageFormat::Gif, ImageFormat::Jpeg, ImageFormat::Png})
        EXPECT_FALSE(decoder.decode(junk, f));
    EXPECT_FALSE(decoder.decode({}, ImageFormat::Png));

    // A header that claims a picture of 30000 x 30000 over a few bytes is
    // refused, not allocated.
    std::vector<std::uint8_t> huge = Encode(pic, "BMP");
    // Writes the lowest byte first, as BMP stores its numbers: 30000 is 0x7530 and becomes 30 75
    // 00 00.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) huge[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    // Width and height lie at offsets 18 and 22 of this BMP. At four bytes a pixel the claimed
    // picture would need 3.6 GB.
    put32(18, 30000);
    put32(22, 30000);
    EXPECT_FALSE(decoder.decode(huge, ImageFormat::Bmp));
}
