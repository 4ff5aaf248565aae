/*
 * Checks the left and right text margins that floats and list levels impose at a given height.
 * Images are built by hand and inserted without any layout, so the numbers come from the manager
 * alone. Reset sets the edges first, and inserted records then answer queries by y.
 */
#include "layout/IndentManager.h"

#include "layout/ImageObj.h"

#include "html/Attributes.h"

#include <gtest/gtest.h>

namespace layout {
namespace {

// Only placement and size are set. Callers keep the image in a named variable because InsertImage
// writes its Indent back.
TImageObj Float(TPlacement P, int W, int H) {
    TImageObj Img(0, html::TAttributeList{});
    Img.Placement = P;
    Img.ImageWidth = W;
    Img.ImageHeight = H;
    return Img;
}

TEST(IndentManager, MarginsHoldBetweenTheirYsInclusive) {
    IndentManager M;
    M.Reset(0, 400);
    TImageObj A = Float(plLeft, 100, 50), B = Float(plRight, 60, 20);
    M.InsertImage(10, A);
    M.InsertImage(10, B);
    struct Case {
        std::int32_t Y;
        int Left, Right;
    };
    for (const Case& C : std::vector<Case>{{0, 0, 400},
                                           {10, 105, 335},
                                           {30, 105, 335},
                                           {31, 105, 400},
                                           {60, 105, 400},
                                           {61, 0, 400}})
        EXPECT_EQ(M.LeftMarginAt(C.Y), C.Left) << C.Y;
    // Asked again out of order, for the right side.
    for (const Case& C :
         std::vector<Case>{{60, 105, 400}, {10, 105, 335}, {30, 105, 335}, {0, 0, 400}})
        EXPECT_EQ(M.RightMarginAt(C.Y), C.Right) << C.Y;
    EXPECT_EQ(B.Indent, 335 + 5);
    std::int32_t CL, CR;
    M.ClearY(CL, CR);
    // The clear positions are one past the last y held: 10 + 50 + 1 on the left and 10 + 20 + 1 on
    // the right.
    EXPECT_EQ(CL, 61);
    EXPECT_EQ(CR, 31);
    EXPECT_EQ(M.FloatsBottom(), 60);
    // Drawing reuses the records with new edges.
    M.Reset(20, 420);
    // The stored records are measured from the new edges: 20 + 100 + 5 on the left and 420 - 60 -
    // 5 on the right.
    EXPECT_EQ(M.LeftMarginAt(10), 125);
    EXPECT_EQ(M.RightMarginAt(10), 355);
}

TEST(IndentManager, ListLevelsOpenFromTheMarginInForceAndCloseAtY) {
    IndentManager M;
    M.Reset(0, 400);
    TImageObj A = Float(plLeft, 100, 50);
    M.InsertImage(0, A);
    // A level is 35 pixels wide and keeps the margin it was opened from, so going back to one
    // level at 300 gives 105 + 35 = 140, though the float ended long before.
    M.SetListLevel(10, 2); // two levels beside the float
    EXPECT_EQ(M.LeftMarginAt(10), 105 + 70);
    EXPECT_EQ(M.LeftMarginAt(200), 105 + 70); // levels run on below the float
    M.SetListLevel(300, 1);
    EXPECT_EQ(M.LeftMarginAt(300), 140);
    M.SetListLevel(400, 0);
    EXPECT_EQ(M.LeftMarginAt(400), 0);
    EXPECT_EQ(M.FloatsBottom(), 399); // closed levels count as ended records
}

TEST(IndentManager, LevelFloatBottomSeesFloatsRightOfTheLevel) {
    IndentManager M;
    M.Reset(0, 400);
    M.SetListLevel(0, 1);
    EXPECT_EQ(M.LevelFloatBottom(0), 1);
    TImageObj A = Float(plLeft, 100, 80);
    M.InsertImage(20, A);
    // The float holds through 20 + 80 = 100, so the first position below it is 101.
    EXPECT_EQ(M.LevelFloatBottom(20), 101);
}

TEST(IndentManager, RecordsArrivingOutOfOrderAreStillFound) {
    IndentManager M;
    M.Reset(0, 400);
    TImageObj A = Float(plLeft, 100, 50), B = Float(plLeft, 10, 10);
    M.InsertImage(100, A);
    M.InsertImage(0, B);
    // The later record comes first by y; its margin is 10 + 5 because the other float starts only
    // at 100.
    EXPECT_EQ(M.LeftMarginAt(5), 15);
    EXPECT_EQ(M.LeftMarginAt(120), 105);
}

} // namespace
} // namespace layout
