/*
 * Checks the reader of server-side image maps: the map text is cut into lines, and a point gets
 * the target of the first region that holds it, or the DEFAULT target when none does. Shapes are
 * tried in the NCSA notation, target before points, and in the CERN notation, bracketed points
 * before target. Further tests cover bad numbers, damaged lines, a polygon of many points, and
 * links that carry the clicked point behind a question mark.
 */
#include "web/ServerMap.h"

#include <gtest/gtest.h>

using namespace web;

namespace {

struct MapCase {
    const char* what;
    const char* map;
    int x, y;
    const char* target;
};

// Holds no state; it only gives the table of cases below a suite to run in.
class MapFileTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapFileTest, FirstRegionHoldingThePointWins) {
    const MapCase& c = GetParam();
    EXPECT_EQ(MapFileTarget(MapFileLines(c.map), c.x, c.y), c.target) << c.what;
}

// These maps also differ in their line ends: CR LF here, LF for the circles, CR for the triangle
// and none for the last one.
constexpr const char* Rect = "RECT page1.htm 0,0 100,50\r\nDEFAULT none.htm\r\n";
// NCSA gives the centre and a point on the edge, here a radius of 30; CERN states the 30. The
// point (50,78) is 28 away and inside, while (75,75) is about 35 away and outside, though it lies
// within the square around the circle.
constexpr const char* NcsaCircle = "circle page2.htm 50,50 50,80\n";
constexpr const char* CernCircle = "CIRCLE (50,50) 30 page2.htm\n";
constexpr const char* Triangle = "POLY (0,0) (100,0) (0,100) page3.htm\r";
constexpr const char* NcsaTriangle = "poly page3.htm 0,0 100,0 0,100";

INSTANTIATE_TEST_SUITE_P(
    Regions, MapFileTest,
    ::testing::Values(
        MapCase{"rectangle's top left corner", Rect, 0, 0, "page1.htm"},
        MapCase{"rectangle's last pixel", Rect, 99, 49, "page1.htm"},
        MapCase{"right edge is outside", Rect, 100, 10, "none.htm"},
        MapCase{"bottom edge is outside", Rect, 10, 50, "none.htm"},
        MapCase{"corners in any order", "RECT r.htm 100,50 0,0", 5, 5, "r.htm"},
        MapCase{"CERN rectangle", "rect (10,10) (20,20) c.htm", 15, 15, "c.htm"},
        MapCase{"NCSA circle: centre", NcsaCircle, 50, 50, "page2.htm"},
        MapCase{"NCSA circle: inside the edge", NcsaCircle, 50, 78, "page2.htm"},
        MapCase{"NCSA circle: outside", NcsaCircle, 75, 75, ""},
        MapCase{"CERN circle: same region", CernCircle, 50, 78, "page2.htm"},
        MapCase{"CERN circle: outside", CernCircle, 75, 75, ""},
        MapCase{"CERN triangle inside", Triangle, 10, 10, "page3.htm"},
        MapCase{"CERN triangle outside", Triangle, 90, 90, ""},
        MapCase{"NCSA triangle inside", NcsaTriangle, 10, 10, "page3.htm"},
        MapCase{"the last DEFAULT read counts", "DEFAULT a.htm\nDEFAULT b.htm\n", 1, 1, "b.htm"},
        MapCase{"a DEFAULT after the match is never read",
                "RECT a.htm 0,0 10,10\nDEFAULT b.htm\nbad line 1,1", 1, 1, "a.htm"},
        MapCase{"comments, blanks and indented lines are ignored",
                "# RECT x.htm 0,0 9,9\n\n RECT y.htm 0,0 9,9\nRECT z.htm 0,0 9,9", 1, 1, "z.htm"},
        MapCase{"two spaces make an empty field", "DEFAULT  d.htm", 1, 1, ""},
        MapCase{".HTML loses its last letter", "DEFAULT Page4.HTML", 0, 0, "Page4.HTM"},
        MapCase{"four characters stay", "DEFAULT #top", 0, 0, "#top"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MapFile, BadCoordinatesRaiseTheConversionError) {
    try {
        MapFileTarget(MapFileLines("RECT a.htm 0,x 10,10"), 1, 1);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message quotes only the part that failed, not the pair 0,x.
        EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
    }
    EXPECT_THROW(MapFileTarget(MapFileLines("CIRCLE (5,5) big c.htm"), 1, 1), EConvertError);
}

TEST(MapFile, GarbageNeverCrashes) {
    for (const char* text : {"RECT", "RECT a.htm", "CIRCLE (", "POLY", "POLY (1,1)",
                             "\x01\xff RECT", "RECT (,) (,) x"}) {
        // A conversion error is an accepted answer to garbage; another exception would still fail
        // the test.
        try {
            MapFileTarget(MapFileLines(text), 0, 0);
        } catch (const EConvertError&) {
        }
    }
}

TEST(MapFile, AHugePolygonKeepsItsTarget) {
    std::string line = "POLY (0,0) (100,0)";
    // Adds 200 points up the right side, 203 in all. The target stands behind them, so a reader
    // that stopped at some number of points would miss it.
    for (int i = 0; i < 200; ++i) line += " (100," + std::to_string(i) + ")";
    line += " (0,100) big.htm";
    EXPECT_EQ(MapFileTarget({line}, 10, 10), "big.htm");
}

TEST(MapLink, PointAfterTheQuestionMark) {
    const MapLink l = SplitMapLink("pics\\nav.map?12,34");
    EXPECT_EQ(l.mapName, "pics\\nav.map");
    EXPECT_EQ(l.x, 12);
    EXPECT_EQ(l.y, 34);
    // A lone number is taken as y and x stays 0. Unlike coordinates in a map, text that is not a
    // number gives 0 here and raises nothing.
    const MapLink noComma = SplitMapLink("map.map?5");
    EXPECT_EQ(noComma.x, 0);
    EXPECT_EQ(noComma.y, 5);
    const MapLink junk = SplitMapLink("map.map?a,b");
    EXPECT_EQ(junk.x, 0);
    EXPECT_EQ(junk.y, 0);
}

} // namespace
