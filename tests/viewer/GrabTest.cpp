// quillpost-view --grab on the demonstration web's start page: the picture a
// person would see, compared loosely (size, not blank, colours the page is
// known to show) rather than byte for byte, since fonts differ by machine.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The start page grabbed at 800 x 600 logical pixels on a screen of the
// given scale.
// With the layout the window made beside it, as JSON in Out + ".json".
QImage Grab(const QString& Out, const char* Scale) {
    QProcess View;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert("QT_SCALE_FACTOR", Scale);
    View.setProcessEnvironment(Env);
    View.start(QUILLPOST_VIEW, {QUILLPOST_DEMO_PAGE, "--size", "800x600", "--grab", Out,
                                "--dump-layout", Out + ".json"});
    EXPECT_TRUE(View.waitForFinished(30000));
    EXPECT_EQ(View.exitCode(), 0) << View.readAllStandardError().toStdString();
    return QImage(Out);
}

QByteArray Read(const QString& File) {
    QFile F(File);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The share of 2 x 2 blocks of a picture at scale 2 that are not one
// colour, within a logical rectangle: none where it was pixel-doubled.
double Detail(const QImage& Shot, const QRect& Logical) {
    int Mixed = 0, All = 0;
    for (int Y = 2 * Logical.top(); Y < 2 * Logical.bottom(); Y += 2)
        for (int X = 2 * Logical.left(); X < 2 * Logical.right(); X += 2, ++All) {
            const QRgb P = Shot.pixel(X, Y);
            if (Shot.pixel(X + 1, Y) != P || Shot.pixel(X, Y + 1) != P ||
                Shot.pixel(X + 1, Y + 1) != P)
                ++Mixed;
        }
    return static_cast<double>(Mixed) / All;
}

} // namespace

TEST(GrabTest, StartPageOfTheDemoWeb) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Out = Dir.filePath("start.png");
    QProcess View;
    View.start(QUILLPOST_VIEW, {QUILLPOST_DEMO_PAGE, "--size", "800x600", "--grab", Out});
    ASSERT_TRUE(View.waitForFinished(30000));
    ASSERT_EQ(View.exitCode(), 0) << View.readAllStandardError().toStdString();

    const QImage Shot(Out);
    ASSERT_FALSE(Shot.isNull());
    EXPECT_EQ(Shot.size(), QSize(800, 600));
    QSet<QRgb> Colours;
    for (int Y = 0; Y < Shot.height(); Y += 3)
        for (int X = 0; X < Shot.width(); X += 3) Colours.insert(Shot.pixel(X, Y));
    EXPECT_GT(Colours.size(), 50) << "the picture looks blank";
    // The page's BGCOLOR beside the banner, and the banner's blue start.
    EXPECT_EQ(QColor(Shot.pixel(600, 20)), QColor(0xFF, 0xFF, 0xF0));
    const QColor Banner = Shot.pixel(20, 20);
    EXPECT_GT(Banner.blue(), 150);
    EXPECT_LT(Banner.red(), 100);
}

// On a screen of twice the density the window has twice the pixels, every
// line where it stands at 1x, and both the text and the pictures drawn at
// the device's resolution instead of in blocks of four pixels.
TEST(GrabTest, AtScaleTwoTheLayoutStaysAndTheDetailDoubles) {
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QImage One = Grab(Dir.filePath("one.png"), "1");
    const QImage Two = Grab(Dir.filePath("two.png"), "2");
    ASSERT_EQ(One.size(), QSize(800, 600));
    ASSERT_EQ(Two.size(), QSize(1600, 1200));
    // Line breaks, table widths, every position: the same layout.
    const QByteArray Layout = Read(Dir.filePath("one.png.json"));
    EXPECT_TRUE(Layout.contains("\"Lines\""));
    EXPECT_EQ(Layout, Read(Dir.filePath("two.png.json")));
    // The banner is a picture; the paragraphs below it are text.
    EXPECT_GT(Detail(Two, QRect(30, 10, 270, 35)), 0.2);
    EXPECT_GT(Detail(Two, QRect(20, 140, 680, 90)), 0.02);
}
