// quillpost-view --grab on the demonstration web's start page: the picture a
// person would see, compared loosely (size, not blank, colours the page is
// known to show) rather than byte for byte, since fonts differ by machine.

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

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
