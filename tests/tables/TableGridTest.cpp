/*
 * Checks the arithmetic of table layout on plain numbers, with no document or canvas. It covers
 * column ranges from cells, widths from ranges, row heights, vertical offsets, and the
 * normalisation that adds fillers for spans so that a cell's index in its row is its column. For
 * the last, parse and show convert small grids from and to strings. Expected values depend on
 * exact rounding, which differs between the functions.
 */
#include "layout/TableGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace layout;

TEST(TableGrid, DistributeWidths) {
    struct Case {
        const char* name;
        std::vector<int> minW, maxW, percents;
        int newWidth;
        // The first two cases differ only in this: without it the columns stay at 50 and 60, with
        // it they fill all 397 pixels.
        bool hasWidth;
        std::vector<int> expected;
    };
    // Stretching shares by MaxW: 397 * 50 / 110 is 180.45 and 397 * 60 / 110 is 216.55, so 180 and
    // 217. Between the limits, the pixels above the minimums go by each column's gap from minimum
    // to maximum: of 250 pixels 50 are left, and only the first column has a gap. Ten percent of
    // 300 is 30, below the minimum of 100, so that percentage no longer counts.
    const std::vector<Case> cases = {
        {"natural widths fit and do not stretch", {20, 30}, {50, 60}, {0, 0}, 397, false, {50, 60}},
        {"WIDTH 100% stretches by MaxW", {20, 30}, {50, 60}, {0, 0}, 397, true, {180, 217}},
        {"30 and 70 percent in 397 pixels", {15, 15}, {15, 15}, {30, 70}, 397, true, {119, 278}},
        {"content wider than the space takes minimums",
         {300, 200},
         {500, 400},
         {0, 0},
         397,
         false,
         {300, 200}},
        {"between minimum and maximum", {100, 100}, {300, 100}, {0, 0}, 250, false, {150, 100}},
        // The shares are 55.4 and 24.6 of the 80 pixels above the minimums:
        // rounded, not cut, so the columns fill the width.
        {"uneven shares round to nearest", {10, 10}, {100, 50}, {0, 0}, 100, false, {65, 35}},
        {"percentages shrunk until they fit",
         {100, 100},
         {300, 300},
         {50, 50},
         397,
         false,
         {199, 199}},
        {"percentage below its minimum is dropped",
         {100, 50},
         {100, 300},
         {10, 0},
         300,
         false,
         {100, 200}},
        {"percentage and free column share the width",
         {10, 10},
         {20, 20},
         {50, 0},
         200,
         true,
         {100, 100}},
    };
    for (const auto& c : cases) {
        ColumnRanges r{c.minW, c.maxW, c.percents};
        EXPECT_EQ(distributeWidths(r, c.newWidth, c.hasWidth), c.expected) << c.name;
    }
}

TEST(TableGrid, ColumnMinMaxSpans) {
    struct Case {
        const char* name;
        // Fields in order: first column, column span, given width, minimum and maximum content
        // width.
        std::vector<GridCell> cells;
        int columns;
        std::vector<int> minW, maxW, percents;
    };
    // A span of 100 over columns of 40 and 20 gives 66.7 and 33.3, so 67 and 33, but 51 over two
    // empty columns is cut to 25 each. A given width of 200 over a column set to 50 leaves 150 for
    // the other, and the content widths follow the same ratio of 1 to 3.
    const std::vector<Case> cases = {
        {"single cells take the largest",
         {{0, 1, 0, 40, 100}, {0, 1, 25, 10, 120}, {1, 1, 0, 20, 50}},
         2,
         {40, 20},
         {120, 50},
         {25, 0}},
        {"span spread in proportion to the columns",
         {{0, 1, 0, 40, 100}, {1, 1, 0, 20, 50}, {0, 2, 0, 100, 400}},
         2,
         {67, 33},
         {267, 133},
         {0, 0}},
        {"span over empty columns split evenly",
         {{0, 2, 0, 51, 101}},
         2,
         {25, 25},
         {50, 50},
         {0, 0}},
        {"given span width shared with unsized column",
         {{0, 1, 50, 20, 20}, {1, 1, 0, 20, 20}, {0, 2, 200, 100, 400}},
         2,
         {25, 75},
         {100, 300},
         {50, 150}},
        {"sized columns scaled up to the span's width",
         {{0, 1, 20, 10, 10}, {1, 1, 30, 10, 10}, {0, 2, 100, 100, 100}},
         2,
         {40, 60},
         {40, 60},
         {40, 60}},
        {"cells past the column count are ignored",
         {{1, 2, 0, 99, 99}, {0, 1, 0, 5, 6}},
         2,
         {5, 0},
         {6, 0},
         {0, 0}},
    };
    for (const auto& c : cases) {
        ColumnRanges r = columnMinMax(c.cells, c.columns);
        EXPECT_EQ(r.minW, c.minW) << c.name;
        EXPECT_EQ(r.maxW, c.maxW) << c.name;
        EXPECT_EQ(r.percents, c.percents) << c.name;
    }
}

TEST(TableGrid, PixelWidthRule) {
    struct Case {
        const char* name;
        std::vector<GridCell> cells;
        int columns, available;
        std::vector<int> expected;
    };
    // In the first case 397 - 100 = 297 is shared by two columns and cut to 148 each. In the last,
    // the second column gets 300 - 100 = 200 although no space is available.
    const std::vector<Case> cases = {
        {"open columns share the rest",
         {{0, 1, 100}, {1, 1, 0}, {2, 1, 0}},
         3,
         397,
         {100, 148, 148}},
        {"open columns get at least 40", {{0, 1, 100}, {1, 1, 0}, {2, 1, 0}}, 3, 0, {100, 40, 40}},
        {"content does not widen a column", {{0, 1, 50, 500, 900}}, 1, 0, {50}},
        {"span gives the unsized column the rest", {{0, 1, 100}, {0, 2, 300}}, 2, 0, {100, 200}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pixelWidthRule(c.cells, c.columns, c.available), c.expected) << c.name;
}

TEST(TableGrid, GridWidth) {
    struct Case {
        int available, given;
        bool percent;
        int expected;
    };
    // The 3 passed below comes off the chosen width: half of 400 gives 197. A given width of 0
    // means none, and results below 20, such as 10 - 3, become 20.
    const std::vector<Case> cases = {
        {400, 0, false, 397},   {400, 100, true, 397}, {400, 50, true, 197},
        {400, 300, false, 297}, {400, 10, false, 20},  {0, 0, false, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridWidth(c.available, c.given, c.percent, 3), c.expected)
            << c.available << " " << c.given << (c.percent ? "%" : "");
}

TEST(TableGrid, RowHeights) {
    struct Case {
        const char* name;
        // Fields in order: first row, row span, content height.
        std::vector<RowCell> cells;
        int rows;
        std::vector<int> expected;
    };
    // The cell of 100 needs 107 with the overhead, against 17 + 27 = 44; half of the missing 63
    // rounds up to 32 per row, giving 49 and 59. In the last case the two-row span goes first
    // though listed second: it raises its rows to 29, so the three-row span lacks only 67 - 65 =
    // 2, which becomes one pixel per row.
    const std::vector<Case> cases = {
        {"tallest cell decides", {{0, 1, 10}, {0, 1, 30}, {1, 1, 20}}, 2, {37, 27}},
        {"row without cells keeps the overhead", {{1, 1, 20}}, 2, {7, 27}},
        {"a tall spanning cell grows both rows evenly",
         {{0, 1, 10}, {1, 1, 20}, {0, 2, 100}},
         2,
         {49, 59}},
        {"a short spanning cell changes nothing",
         {{0, 1, 10}, {1, 1, 20}, {0, 2, 30}},
         2,
         {17, 27}},
        {"wider spans after narrower", {{0, 3, 60}, {1, 2, 50}}, 3, {8, 30, 30}},
    };
    for (const auto& c : cases) EXPECT_EQ(rowHeights(c.cells, c.rows, 7), c.expected) << c.name;
}

TEST(TableGrid, ValignOffset) {
    // Cell 50 high, content 20, overhead 7.
    EXPECT_EQ(valignOffset(TVAlign::Top, 50, 20, 7), 0);
    // The free height is 50 - 20 - 7 = 23, and half of it is cut to 11.
    EXPECT_EQ(valignOffset(TVAlign::Middle, 50, 20, 7), 11);
    EXPECT_EQ(valignOffset(TVAlign::Bottom, 50, 20, 7), 23);
}

namespace {

// normaliseGrid works on these two fields, so no real cells are needed. A ColSpan of 0 marks a
// filler.
struct Entry {
    int ColSpan = 1, RowSpan = 1;
};
using Row = std::vector<std::unique_ptr<Entry>>;
using Grid = std::vector<std::unique_ptr<Row>>;

// Rows as "colspan:rowspan" lists, e.g. {"1:1 3:1", "1:2"}.
Grid parse(const std::vector<std::string>& rows) {
    Grid g;
    for (const auto& text : rows) {
        auto row = std::make_unique<Row>();
        std::istringstream in(text);
        int c, r;
        char colon;
        while (in >> c >> colon >> r) row->push_back(std::make_unique<Entry>(Entry{c, r}));
        // An empty string yields no entries, but its row is still added.
        g.push_back(std::move(row));
    }
    return g;
}

std::vector<std::string> show(const Grid& g) {
    std::vector<std::string> out;
    for (const auto& row : g) {
        std::string s;
        for (const auto& e : *row)
            s.append(s.empty() ? "" : " ")
                .append(std::to_string(e->ColSpan))
                .append(":")
                .append(std::to_string(e->RowSpan));
        out.push_back(s);
    }
    return out;
}

int normalise(Grid& g) {
    // Builds a filler with the row span it is handed: the cell's own beside it, 0 in the rows
    // below.
    return normaliseGrid(g, [](int rowSpan) { return std::make_unique<Entry>(Entry{0, rowSpan}); });
}

} // namespace

TEST(TableGrid, Normalisation) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int columns;
        std::vector<std::string> expected;
    };
    // With "2:2" above "1:1", the first row gets one filler and the second two, which move its own
    // cell to the third column. The first row keeps 2 entries in a grid of 3 columns: rows are not
    // padded to the full count.
    const std::vector<Case> cases = {
        {"column span gets fillers", {"1:1 3:1 1:1"}, 5, {"1:1 3:1 0:1 0:1 1:1"}},
        {"row span in the last row is cut", {"1:1", "1:2"}, 1, {"1:1", "1:1"}},
        {"row span moves the cells below right",
         {"1:2 1:1", "1:1 1:1"},
         3,
         {"1:2 1:1", "0:0 1:1 1:1"}},
        {"row span pads a short row", {"1:1 1:2", ""}, 2, {"1:1 1:2", "0:0 0:0"}},
        {"both spans cover a block", {"2:2", "1:1"}, 3, {"2:2 0:2", "0:0 0:0 1:1"}},
        {"huge row span cut to the rows", {"1:30000", "", ""}, 1, {"1:3", "0:0", "0:0"}},
        {"empty rows stay empty", {"", ""}, 0, {"", ""}},
    };
    for (const auto& c : cases) {
        Grid g = parse(c.rows);
        EXPECT_EQ(normalise(g), c.columns) << c.name;
        EXPECT_EQ(show(g), c.expected) << c.name;
    }
}

TEST(TableGrid, ColumnLimit) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool fails;
    };
    auto columns = [](int n, const char* cell = "1:1") {
        std::string s;
        for (int i = 0; i < n; ++i) s += std::string(i ? " " : "") + cell;
        return s;
    };
    std::vector<std::string> staircase; // every row starts a span to the end
    // Each row holds a filler for every row above it plus its own cell, so the 31st row is the
    // first to need 31 columns.
    for (int i = 0; i < 40; ++i) staircase.push_back("1:100");
    const std::vector<Case> cases = {
        {"30 columns", {columns(30)}, false},
        {"31 columns", {"1:1", columns(31)}, true},
        {"span of 30000 fails without filling", {"30000:1"}, true},
        {"30 columns reached by a span", {"1:1 29:1"}, false},
        {"row spans pushing cells past 30", staircase, true},
    };
    for (const auto& c : cases) {
        Grid g = parse(c.rows);
        if (c.fails) {
            try {
                normalise(g);
                // Records the failure without leaving the loop, so the remaining cases still run.
                ADD_FAILURE() << c.name << ": no error";
            } catch (const EProcessError& e) {
                EXPECT_STREQ(e.what(), "Table has too many Columns") << c.name;
            }
        } else {
            // Both passing cases come to exactly 30 columns, the most allowed.
            EXPECT_EQ(normalise(g), 30) << c.name;
        }
    }
}
