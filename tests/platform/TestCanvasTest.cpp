/*
 * Pins the fixed font arithmetic of TestCanvas, its record of drawn text and the rounding of
 * mulDiv, so that expected layouts can be worked out by hand.
 */
#include "platform/TestCanvas.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TestCanvas, MetricsFollowThePointSize) {
    TestCanvas c;
    c.setFont({"Times New Roman", 12});
    auto m = c.textMetrics();
    EXPECT_EQ(m.height, 24);
    EXPECT_EQ(m.descent, 6);
    EXPECT_EQ(m.externalLeading, 0);
    EXPECT_EQ(m.overhang, 0);
    EXPECT_EQ(c.textExtent(u"abc"), (Size{36, 24}));
    // Bold adds one pixel per character here: two at 9 points take 2 * (9 + 1) = 20. The descent
    // is half the point size, rounded down to 4.
    c.setFont({"Times New Roman", 9, true});
    EXPECT_EQ(c.textExtent(u"ab").cx, 20);
    EXPECT_EQ(c.textMetrics().descent, 4);
}

TEST(TestCanvas, RecordsText) {
    TestCanvas c;
    c.setFont({"Arial", 10});
    c.drawText(5, 20, u"hi", rgb(1, 2, 3));
    ASSERT_EQ(c.ops().size(), 1u);
    EXPECT_EQ(c.ops()[0].rect, (Rect{5, 20, 25, 20}));
    EXPECT_EQ(c.drawnText(), "hi");
}

TEST(MulDiv, RoundsToNearest) {
    struct Case {
        int n, num, den, want;
    };
    // Halves round away from zero: 10 * 15 / 12 is 12.5 and gives 13, and -12.5 gives -13. A zero
    // divisor returns -1.
    for (auto [n, num, den, want] : std::vector<Case>{{12, 12, 12, 12},
                                                      {10, 24, 12, 20},
                                                      {12, 15, 12, 15},
                                                      {10, 15, 12, 13},
                                                      {12, 9, 12, 9},
                                                      {-10, 15, 12, -13},
                                                      {5, 1, 0, -1}})
        EXPECT_EQ(mulDiv(n, num, den), want) << n << "*" << num << "/" << den;
}
