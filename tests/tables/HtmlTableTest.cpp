/*
 * Lays out small hand-built tables on a test canvas and checks the exact pixels, text positions
 * and errors that come out. A test describes its table as a grid of cell specs; the fixture turns
 * that into rows and sections, hands it to the document, reflows and, where needed, paints. The
 * order matters: widths, heights, fillers and positions are worked out by the reflow, so a table
 * is finished before it and measured after it. Many expected numbers follow from one sum: with the
 * default padding 2 and spacing 3 a cell is its text plus 7 pixels, and the grid adds a last 3.
 */
#include "layout/HtmlTable.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "platform/Unicode.h"

#include "html/HtmlScanner.h"
#include "platform/TestCanvas.h"

#include "tests/support/Attributes.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace layout;
using html::THtmlSymbol;

namespace {

using Attrs = testsupport::AttributeTexts;
using testsupport::attributes;

// A cell: its paragraphs (none: an empty cell), attributes and VAlign.
struct CellSpec {
    // Each string becomes a paragraph of its own, so four short strings make four lines, 96 pixels
    // together.
    std::vector<std::string> paragraphs;
    Attrs a = {};
    // Cast straight to TVAlign: 0 is top, 1 middle and 2 bottom, so the numbers have to follow the
    // order of that enum.
    int valign = 0;
};
using Grid = std::vector<std::vector<CellSpec>>;

// Documents laid out with the test canvas: 12-point text, each character
// 12 pixels wide and lines 24 high.
class Tables : public ::testing::Test {
public:
    Tables() { font.SetNominalSize(doc, 12); }
    std::unique_ptr<TSection> paragraph(const std::string& text, TJustify justify = TJustify::Left,
                                        std::string_view href = "") {
        auto s = std::make_unique<TSection>(doc, 0, font, href, justify);
        s->AppendText(text);
        return s;
    }
    // Adds to what the cell already holds, so a test may put further paragraphs or a nested table
    // behind these.
    void fill(TCell& cell, const std::vector<std::string>& paragraphs) {
        for (const auto& p : paragraphs) cell.Add(paragraph(p));
    }
    // Builds just the cells written in the grid; the column count, the widths and the fillers for
    // spans come from the reflow. The table is not in the document yet, so a test can still give
    // it a caption, a linked paragraph or an inner table.
    std::unique_ptr<ThtmlTable> table(const Attrs& a, const Grid& grid) {
        auto t = std::make_unique<ThtmlTable>(&doc, attributes(a), TJustify::Left);
        for (const auto& row : grid) {
            auto r = std::make_unique<TCellList>();
            for (const auto& spec : row) {
                auto c = std::make_unique<TCellObj>(&doc, static_cast<TVAlign>(spec.valign),
                                                    attributes(spec.a));
                fill(c->Cell, spec.paragraphs);
                r->push_back(std::move(c));
            }
            t->Rows.push_back(std::move(r));
        }
        return t;
    }
    // The reference is taken before the move, since t is null afterwards. The document owns the
    // table from here on, so the reference ends with doc.Clear() or when a reflow drops the table.
    ThtmlTable& add(std::unique_ptr<ThtmlTable> t) {
        ThtmlTable& ref = *t;
        doc.Add(std::move(t));
        return ref;
    }
    // Starts at the top with text position 0 and leaves the width needed in scrollWidth. After a
    // change of width or contents it has to run again before a test reads sizes.
    std::int32_t reflow(int width = 400) {
        std::int32_t next = 0;
        return doc.Reflow(canvas, 0, width, scrollWidth, next);
    }
    // Clears the recorded operations first, so that a test counts this painting alone. At 2000
    // pixels the window is tall enough to show the small tables whole.
    void draw() {
        canvas.clearOps();
        doc.Draw(canvas, testsupport::Window(400, 2000));
    }
    // A cast to a reference throws std::bad_cast when the first entry is no table, so a wrong
    // setup fails the test at once.
    ThtmlTable& first() { return dynamic_cast<ThtmlTable&>(doc[0]); }

    // Declared before doc, which takes its address: members are built in this order and destroyed
    // in reverse, so the host outlives the document.
    testsupport::RecordingHost host;
    TSectionList doc{&host};
    TMyFont font;
    platform::TestCanvas canvas;
    // A second name for the host's own list, so clearing it here clears what the host has
    // recorded.
    std::vector<std::string>& errors = host.Errors;
    int scrollWidth = 0;
};

// Cuts Widths down to its first ColumnCount entries so that it compares with a plain list.
// ColumnCount is settled by the reflow, so call this after one.
std::vector<int> widths(const ThtmlTable& t) {
    return std::vector<int>(t.Widths.begin(), t.Widths.begin() + t.ColumnCount);
}

} // namespace

// A given value is stored one higher: 0 becomes 1, 4 becomes 5 and 10 becomes 11. Large values
// stop at 50 for padding and 40 for spacing, and negative ones leave the defaults 2 and 3.
TEST_F(Tables, PaddingAndSpacingAttributes) {
    struct Case {
        Attrs a;
        int padding, spacing;
    };
    const std::vector<Case> cases = {
        {{}, 2, 3},
        {{{html::syCellPadding, "0"}, {html::syCellSpacing, "0"}}, 1, 1},
        {{{html::syCellPadding, "99"}, {html::syCellSpacing, "99"}}, 50, 40},
        {{{html::syCellPadding, "-5"}, {html::syCellSpacing, "-1"}}, 2, 3},
        {{{html::syCellPadding, "4"}, {html::syCellSpacing, "10"}}, 5, 11},
    };
    for (const auto& c : cases) {
        // The constructor reads both attributes itself, so no reflow is needed here.
        ThtmlTable t(&doc, attributes(c.a), TJustify::Left);
        EXPECT_EQ(t.CellPadding, c.padding);
        EXPECT_EQ(t.CellSpacing, c.spacing);
    }
}

// The columns share the space less the last spacing, 400 - 3 = 397. Natural widths are 24 + 7 = 31
// for "ab" and 48 + 7 = 55 for "abcd". At WIDTH 100% they grow in proportion: 397 * 31 / 86 gives
// 143 and the other column gets 254.
TEST_F(Tables, ColumnWidths) {
    struct Case {
        const char* name;
        Attrs a;
        Grid grid;
        int width;
        std::vector<int> expected;
        int tableWidth;
    };
    // The longest word sets a floor: 26 letters need 312 + 7 = 319 although only 100 is offered.
    // The spanning cell needs 96 + 7 = 103, which becomes 52 and 52 because the halves round up.
    // Two columns of 50% round up as well, so that table is 401 wide, one pixel more than the
    // space.
    const std::vector<Case> cases = {
        {"natural widths do not stretch", {}, {{{{"ab"}}, {{"abcd"}}}}, 400, {31, 55}, 89},
        {"WIDTH 100% stretches by maxima",
         {{html::syWidth, "100%"}},
         {{{{"ab"}}, {{"abcd"}}}},
         400,
         {143, 254},
         400},
        {"30 and 70 percent",
         {{html::syWidth, "100%"}},
         {{{{"x"}, {{html::syWidth, "30%"}}}, {{"y"}, {{html::syWidth, "70%"}}}}},
         400,
         {119, 278},
         400},
        {"pixel widths", {}, {{{{"x"}, {{html::syWidth, "100"}}}, {{"y"}}}}, 400, {100, 297}, 400},
        {"content wider than the space",
         {},
         {{{{"abcdefghijklmnopqrstuvwxyz abc"}}}},
         100,
         {319},
         322},
        {"99999% is no width", {{html::syWidth, "99999%"}}, {{{{"ab"}}}}, 400, {31}, 34},
        // Percents adding up to exactly 100 still rule, however unequal
        // the contents: 199 = 50% of 397 each.
        {"two halves with unequal content",
         {},
         {{{{"abcdefghij abcdefghij abcdefghij"}, {{html::syWidth, "50%"}}},
           {{"x"}, {{html::syWidth, "50%"}}}}},
         400,
         {199, 199},
         401},
        {"span over two columns",
         {},
         {{{{"a"}}, {{"b"}}}, {{{"abcdefgh"}, {{html::syColSpan, "2"}}}}},
         400,
         {52, 52},
         107},
    };
    for (const auto& c : cases) {
        // Starts each case from an empty document, which also ends the life of the previous case's
        // table.
        doc.Clear();
        ThtmlTable& t = add(table(c.a, c.grid));
        reflow(c.width);
        EXPECT_EQ(widths(t), c.expected) << c.name;
        EXPECT_EQ(t.TableWidth, c.tableWidth) << c.name;
        // The scroll width has to cover the table even when it is wider than the window, as with
        // 322 pixels in 100, or its right edge could not be scrolled into view.
        EXPECT_GE(scrollWidth, t.Width) << c.name;
    }
}

// The tall cell needs 4 * 24 + 7 = 103, but two one-line rows give only 31 + 31 = 62. The missing
// 41 is shared out as 20 for each row plus 1, so that the division does not leave them short; the
// cell ends up 104 high.
TEST_F(Tables, RowHeightsAndVerticalAlignment) {
    // Row 0: a four-paragraph cell spanning two rows, then cells aligned top,
    // middle and bottom; row 1: one short cell.
    ThtmlTable& t = add(table({}, {{{{"a", "b", "c", "d"}, {{html::syRowSpan, "2"}}},
                                    {{"t"}, {}, 0},
                                    {{"m"}, {}, 1},
                                    {{"b"}, {}, 2}},
                                   {{{"z"}}}}));
    reflow();
    ASSERT_EQ(t.Rows.size(), 2u);
    EXPECT_EQ(t.Rows[0]->RowHeight, 52); // 31 + (103 - 62) div 2 + 1
    EXPECT_EQ(t.Rows[1]->RowHeight, 52);
    const TCellList& row0 = *t.Rows[0];
    EXPECT_EQ(row0[0]->CellHeight, 104);
    // The text alone, four lines of 24, without padding and spacing.
    EXPECT_EQ(row0[0]->ContentHeight, 96);
    // The one-line cells need 31 of the row's 52 pixels. The spare 21 gives offset 0 for top, 21
    // div 2 = 10 for middle and 21 for bottom.
    std::vector<int> offsets;
    for (int j = 1; j < 4; ++j) offsets.push_back(row0[j]->ValignOffset);
    EXPECT_EQ(offsets, (std::vector<int>{0, 10, 21}));
    // The cell below the spanning one moved right behind a filler.
    EXPECT_TRUE((*t.Rows[1])[0]->IsFiller());
    EXPECT_FALSE((*t.Rows[1])[1]->IsFiller());
    EXPECT_EQ(t.TableHeight, 52 + 52 + 3);
    EXPECT_EQ(t.BlockHeight, t.TableHeight);
}

// The caption is wider than the grid: ten characters make 120 pixels, the single cell 12 + 7 + 3 =
// 22. Width takes the larger one and the grid moves in by (120 - 22) / 2 = 49. TableHeight counts
// the grid alone, while BlockHeight adds the caption: 34 + 24 = 58.
TEST_F(Tables, CaptionCentresANarrowGrid) {
    for (bool above : {true, false}) {
        doc.Clear();
        auto tp = table({}, {{{{"a"}}}});
        tp->Caption->Cell.Add(paragraph("abcdefghij", TJustify::Centre));
        tp->CaptionAbove = above;
        ThtmlTable& t = add(std::move(tp));
        reflow();
        EXPECT_EQ(t.TableWidth, 22);
        EXPECT_EQ(t.Width, 120);
        EXPECT_EQ(t.TableIndent, 49);
        EXPECT_EQ(t.CaptionHeight, 24);
        EXPECT_EQ(t.TableHeight, 34);
        EXPECT_EQ(t.BlockHeight, 58);
        // The caption's text sits above or below the grid's.
        draw();
        // The top recorded for a text is its baseline, 18 pixels below the top of its line. The
        // text "a" tells the cell's operation from the caption's.
        int captionBaseline = 0, cellBaseline = 0;
        for (const auto& op : canvas.ops())
            if (op.kind == platform::TestCanvas::Op::Kind::Text)
                (op.text == "a" ? cellBaseline : captionBaseline) = op.rect.top;
        EXPECT_EQ(captionBaseline, above ? 18 : 34 + 18) << above;
        // In the grid the text starts 5 down, spacing 3 plus padding 2; a caption above pushes it
        // down by another 24.
        EXPECT_EQ(cellBaseline, (above ? 24 : 0) + 5 + 18) << above;
    }
}

// Thirty columns still pass and 31 do not. A table over the limit is taken out of the document
// during the reflow, while its neighbours stay.
TEST_F(Tables, TooManyColumnsDropsTheTableOnce) {
    for (int columns : {30, 31}) {
        doc.Clear();
        errors.clear();
        doc.Add(paragraph("before"));
        std::vector<CellSpec> row(static_cast<std::size_t>(columns), CellSpec{{"x"}});
        add(table({}, {row}));
        doc.Add(paragraph("after"));
        reflow();
        // The table went in the first reflow, so this one must not report it again.
        reflow();
        const bool dropped = columns > 30;
        EXPECT_EQ(errors, dropped ? std::vector<std::string>{"Table has too many Columns"}
                                  : std::vector<std::string>{});
        EXPECT_EQ(doc.Count(), dropped ? 2 : 3);
        // With the table gone, "after" moves up to 24, right below the single line before it.
        EXPECT_EQ(doc[doc.Count() - 1].LaidTop, dropped ? 24 : 24 + doc[1].BlockHeight);
        if (!dropped) {
            EXPECT_EQ(dynamic_cast<ThtmlTable&>(doc[1]).ColumnCount, 30);
        }
    }
}

// The limit is broken by the inner table, yet the outer one goes with it, and one error is
// reported for both. The document held nothing else, so it ends up empty.
TEST_F(Tables, NestedTooManyColumnsDropsTheOuterTable) {
    auto inner = table({}, {std::vector<CellSpec>(31, CellSpec{{"x"}})});
    auto outer = table({}, {{CellSpec{{"o"}}}});
    (*outer->Rows[0])[0]->Cell.Add(std::move(inner));
    add(std::move(outer));
    reflow();
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(doc.Count(), 0);
}

// Both cells inherit the table's BGCOLOR, but only the one with "x" is painted: one fill, four
// lines for its frame and four for the grid's.
TEST_F(Tables, EmptyCellsHaveNoFillOrFrame) {
    add(table({{html::syBorder, "1"}, {html::syBgColor, "#FF0000"}}, {{{{"x"}}, {{}}}}));
    reflow();
    draw();
    int fills = 0, lines = 0;
    for (const auto& op : canvas.ops()) {
        fills += op.kind == platform::TestCanvas::Op::Kind::FillRect;
        lines += op.kind == platform::TestCanvas::Op::Kind::Line;
    }
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(lines, 8); // the cell's sunken frame and the grid's raised one
    // The fill leaves the spacing free; the text sits inside the padding.
    for (const auto& op : canvas.ops()) {
        if (op.kind == platform::TestCanvas::Op::Kind::FillRect) {
            // Left and top are the spacing; right and bottom add the text and the padding on both
            // sides: 3 + 12 + 4 = 19 and 3 + 24 + 4 = 31.
            EXPECT_EQ(op.rect, (platform::Rect{3, 3, 19, 31}));
        }
        if (op.kind == platform::TestCanvas::Op::Kind::Text) {
            EXPECT_EQ((platform::Point{op.rect.left, op.rect.top}), (platform::Point{5, 23}));
        }
    }
    // On a white page silver stands in for the highlight, which would not show.
    auto highlights = [&] {
        int n = 0;
        for (const auto& op : canvas.ops())
            n += op.kind == platform::TestCanvas::Op::Kind::Line && op.colour == 0xC0C0C0;
        return n;
    };
    // Four of the eight lines are highlights, all drawn in silver on this background.
    EXPECT_EQ(highlights(), 4);
    // Painting reads the background afresh, so a new draw shows the change without a reflow.
    doc.Background = 0x808080;
    draw();
    EXPECT_EQ(highlights(), 0);
}

// Colours are held with red in the lowest byte, so "#0000FF" is expected as 0xFF0000 and "#FF0000"
// as 0x0000FF. The spanning cell keeps its own blue; its filler and the second cell take the
// table's red.
TEST_F(Tables, BackgroundColourReachesEveryEntryButNotCopies) {
    ThtmlTable& t =
        add(table({{html::syBgColor, "#FF0000"}, {html::syBorderColor, "#00FF00"}},
                  {{{{"a"}, {{html::syColSpan, "2"}, {html::syBgColor, "#0000FF"}}}, {{"b"}}}}));
    reflow();
    const TCellList& row = *t.Rows[0];
    // Two written cells become three entries, because COLSPAN=2 puts a filler behind the first.
    ASSERT_EQ(row.size(), 3u);
    std::vector<platform::Colour> colours;
    for (const auto& c : row) {
        EXPECT_TRUE(c->BgColorSet);
        colours.push_back(c->BgColor);
    }
    EXPECT_EQ(colours, (std::vector<platform::Colour>{0xFF0000, 0x0000FF, 0x0000FF}));
    // The test does not reflow the copy, so widths, column count, filler and height show what
    // Duplicate carries over. The colour flags stay unset in the copy and in its cells.
    auto copy = t.Duplicate(&doc);
    auto& ct = dynamic_cast<ThtmlTable&>(*copy);
    EXPECT_FALSE(ct.BgColorSet);
    EXPECT_FALSE(ct.BorderColorSet);
    for (const auto& c : *ct.Rows[0]) EXPECT_FALSE(c->BgColorSet);
    EXPECT_EQ(widths(ct), widths(t));
    EXPECT_EQ(ct.ColumnCount, 3);
    EXPECT_TRUE((*ct.Rows[0])[1]->IsFiller());
    EXPECT_EQ(ct.BlockHeight, t.BlockHeight);
}

// Positions run through the whole document: "ab" holds 0 and 1, "cd" 2 and 3, and the paragraph
// "ef" starts at 4. Neither a cell nor the table takes a position of its own.
TEST_F(Tables, HitTestsSearchAndPositions) {
    auto tp = table({}, {{{{"ab"}}, {}}});
    (*tp->Rows[0])[1]->Cell.Add(paragraph("cd", TJustify::Left, "target.htm"));
    add(std::move(tp));
    doc.Add(paragraph("ef"));
    reflow();
    draw();
    // Cell 2 spans x 31..86; its text starts at 31 + 3 + 2 and 5 down.
    int xr = 0, caret = 0;
    std::int32_t yr = 0;
    TCell* cell = nullptr;
    // A point 13 pixels into "cd" is closest to the gap after "c", at 12, hence 2 + 1 = 3. The top
    // of the line, 5, and its height, 24, come back in yr and caret.
    EXPECT_EQ(doc.PositionAt(canvas, 36 + 13, 10, xr, yr, caret, cell), 3);
    EXPECT_EQ(yr, 5);
    EXPECT_EQ(caret, 24);
    // Left of the first text but still in its cell, so the answer is the cell's first position.
    EXPECT_EQ(doc.PositionAt(canvas, 2, 10, xr, yr, caret, cell), 0);
    std::string link;
    EXPECT_TRUE(doc.LinkAt(canvas, 40, 10, link));
    EXPECT_EQ(link, "target.htm");
    EXPECT_FALSE(doc.LinkAt(canvas, 10, 10, link));
    EXPECT_FALSE(doc.LinkAt(canvas, 200, 10, link)); // right of the grid
    EXPECT_EQ(doc.SearchFrom(0, u"cd", true), 2);
    // With false as the last argument case is ignored, so "EF" finds "ef".
    EXPECT_EQ(doc.SearchFrom(0, u"EF", false), 4);
    EXPECT_EQ(first().Len, 4);
    int x = 0;
    std::int32_t y = 0;
    ASSERT_TRUE(doc.PositionToPoint(canvas, 3, x, y));
    EXPECT_EQ(y, 5);
    // Position 4 already belongs to the next paragraph, so the table has to refuse it.
    EXPECT_FALSE(first().PositionToPoint(canvas, 4, x, y));
}

TEST_F(Tables, NestedTablesMeasureAndLayOutInLinearTime) {
    // Each level wraps the one inside in a cell: widths grow by the cell
    // overhead and spacing (10) per level; a deep nest finishes quickly.
    auto nest = [&](int depth) {
        auto t = table({}, {{CellSpec{{"x"}}}});
        for (int i = 1; i < depth; ++i) {
            auto outer = table({}, {{CellSpec{}}});
            (*outer->Rows[0])[0]->Cell.Add(std::move(t));
            // The smaller table has moved into the new cell by now, so t is free to take the
            // larger one for the next round.
            t = std::move(outer);
        }
        return t;
    };
    ThtmlTable& t = add(nest(3));
    reflow();
    // The innermost table is 12 + 7 + 3 = 22 wide, and each of the two levels around it adds 10.
    EXPECT_EQ(t.TableWidth, 42);
    auto& middle = dynamic_cast<ThtmlTable&>((*t.Rows[0])[0]->Cell[0]);
    auto& inner = dynamic_cast<ThtmlTable&>((*middle.Rows[0])[0]->Cell[0]);
    EXPECT_EQ(middle.TableWidth, 32);
    EXPECT_EQ(inner.TableWidth, 22);
    EXPECT_EQ(inner.BlockHeight, 24 + 7 + 3);
    EXPECT_EQ(t.BlockHeight, 24 + 3 * 10);
    // The inner table is placed where the cells put it.
    EXPECT_EQ(inner.LaidTop, 2 * (3 + 2));
    // Nesting takes up no positions: the single "x" is the whole length.
    EXPECT_EQ(doc.Len, 1);
    doc.Clear();
    // If each level laid out its content twice, the work would double per level and 1000 levels
    // could not finish. The expected 22 + 999 * 10 = 10012 fits into 30000, so nothing is
    // squeezed.
    ThtmlTable& deep = add(nest(1000));
    reflow(30000);
    EXPECT_EQ(deep.TableWidth, 22 + 999 * 10);
}

TEST_F(Tables, MovedCellsMatchAFreshLayout) {
    // Cells laid out once to learn their height are moved into place; the
    // result must be what laying them out there gives.
    const std::vector<std::pair<const char*, Grid>> grids = {
        {"row spans",
         {{{{"a b c d e f", "g"}, {{html::syRowSpan, "2"}}},
           {{"middle"}, {}, 1},
           {{"bottom line"}, {}, 2}},
          {{{"z"}, {{html::syColSpan, "2"}}}}}},
        {"no row spans",
         {{{{"a b c d e f", "g"}}, {{"middle"}, {}, 1}, {{"bottom line"}, {}, 2}},
          {{{"z"}, {{html::syColSpan, "2"}}}, {{"w"}}}}},
    };
    // The first entry of a snapshot describes the cell itself, and there height holds its text
    // length; the others describe its paragraphs. The defaulted comparison lets whole snapshots be
    // compared.
    struct Placed {
        std::int32_t top, cursor, height;
        bool operator==(const Placed&) const = default;
    };
    auto snapshot = [](const TCell& c) {
        std::vector<Placed> v{{c.FromY, c.FirstCursor, c.Len}};
        for (int i = 0; i < c.Count(); ++i)
            v.push_back({c[i].LaidTop, c[i].FirstCursor, c[i].BlockHeight});
        return v;
    };
    for (const auto& [name, grid] : grids) {
        doc.Clear();
        doc.Add(paragraph("before"));
        ThtmlTable& t = add(table({}, grid));
        doc.Add(paragraph("after"));
        // At 120 pixels "a b c d e f", 132 wide, has to wrap. That makes the first row tall, so
        // the middle and bottom cells really are moved.
        reflow(120);
        int checked = 0;
        for (const auto& row : t.Rows)
            for (const auto& c : *row) {
                if (c->IsFiller() || !c->HasContent()) continue;
                // Taken before the reflow below, which writes the same fields again.
                const auto moved = snapshot(c->Cell);
                int sw = 0;
                // Starting from the cell's own first position, top and inner width repeats the
                // conditions under which the table laid it out.
                std::int32_t next = c->Cell.FirstCursor;
                c->Cell.Reflow(canvas, c->Cell.FromY, c->CellWidth - t.CellOverhead(), sw, next);
                EXPECT_EQ(moved, snapshot(c->Cell)) << name << " " << checked;
                ++checked;
            }
        // Guards against a loop that skips everything: each written cell has text, so 3 + 1 = 4
        // and 3 + 2 = 5 cells must have been compared.
        EXPECT_EQ(checked, static_cast<int>(grid[0].size() + grid[1].size())) << name;
        // The next paragraph has to start exactly where the table ends, in positions and, below,
        // in pixels.
        EXPECT_EQ(doc[2].FirstCursor, t.FirstCursor + t.Len) << name;
        EXPECT_EQ(doc[2].LaidTop, t.LaidTop + t.BlockHeight) << name;
    }
}

// The cells' places come from the layout: what a point hits does not depend
// on whether or where the table was last painted.
TEST_F(Tables, HitTestsDoNotDependOnTheLastPaint) {
    auto tp = table({{html::syAlign, "center"}}, {{{{"ab"}}, {}}});
    (*tp->Rows[0])[1]->Cell.Add(paragraph("cd", TJustify::Left, "target.htm"));
    add(std::move(tp));
    reflow();
    // Samples every third pixel along one line, 10 down, and keeps link and position together, so
    // two probes are equal only if they agree at each sampled point.
    const auto probe = [&] {
        std::vector<std::string> seen;
        for (int x = 0; x < 400; x += 3) {
            std::string link;
            int xr = 0, caret = 0;
            std::int32_t yr = 0;
            TCell* cell = nullptr;
            seen.push_back((doc.LinkAt(canvas, x, 10, link) ? link : "-") + "@" +
                           std::to_string(doc.PositionAt(canvas, x, 10, xr, yr, caret, cell)));
        }
        return seen;
    };
    const std::vector<std::string> unpainted = probe();
    // Makes sure that the samples reach the link; without a hit, equal probes would prove little.
    EXPECT_NE(std::find(unpainted.begin(), unpainted.end(), "target.htm@3"), unpainted.end());
    // Paints at another offset, which would shift the later answers if painting stored the cells'
    // places.
    layout::TPaintRequest elsewhere = testsupport::Window(400, 100, 7);
    elsewhere.X = -150; // scrolled sideways
    doc.Draw(canvas, elsewhere);
    EXPECT_EQ(probe(), unpainted);
    draw();
    EXPECT_EQ(probe(), unpainted);
}

// A drag that leaves the text asks for the nearest position: in the spacing
// between cells, beside a row and below the table.
TEST_F(Tables, NearestPositionsAroundTheCells) {
    add(table({{html::syCellSpacing, "9"}}, {{{{"ab"}}, {{"cd"}}}, {{{"ef"}}, {{"gh"}}}}));
    doc.Add(paragraph("after"));
    reflow();
    const ThtmlTable& t = first();
    // SPACING 9 is stored as 10, so a cell is 24 + 4 + 10 = 38 wide and the table 2 * 38 + 10 =
    // 86. This x, 84, is beyond the text of the right column.
    const int right = t.TableWidth - 2;
    struct Case {
        int x;
        std::int32_t y;
        std::int32_t exact, nearest;
    };
    // The first row is 24 + 14 = 38 high and text starts 12 down in its row, so this is the top of
    // the second row's text, 50.
    const std::int32_t row2 = (*t.Rows[0]).RowHeight + 12;
    // Off the cells an exact request gives -1. Position 2 is both the end of "ab" and the start of
    // "cd", since nothing stands between two cells.
    for (const Case& c : std::vector<Case>{
             {34, 12, 2, 2},                 // in "ab", at its end
             {right, 4, -1, 2},              // above the top right cell: its start
             {500, row2, -1, 8},             // right of the grid, beside "gh": its end
             {-5, row2, -1, 4},              // left of it: the start of "ef"
             {30, t.BlockHeight - 2, -1, 8}, // below the last row: the table's end
         }) {
        for (bool nearest : {false, true}) {
            int xr = 0, caret = 0;
            std::int32_t yr = 0;
            TCell* cell = nullptr;
            EXPECT_EQ(doc.PositionAt(canvas, c.x, c.y, xr, yr, caret, cell, nearest),
                      nearest ? c.nearest : c.exact)
                << c.x << "," << c.y << (nearest ? " nearest" : "");
        }
    }
}

// Ten lines of 24 put the table at 240; two rows of 31 plus 3 make it 65 high, so it ends at 305.
TEST_F(Tables, PrintingMovesATableThatWouldBeCutToTheNextPage) {
    for (int i = 0; i < 10; ++i) doc.Add(paragraph("p"));
    add(table({}, {{{{"x"}}}, {{{"y"}}}}));
    reflow();
    ThtmlTable& t = dynamic_cast<ThtmlTable&>(doc[10]);
    ASSERT_EQ(t.LaidTop, 240);
    ASSERT_EQ(t.BlockHeight, 65);
    struct Case {
        const char* name;
        std::int32_t scrollTop;
        int pageHeight;
        std::int32_t pageBottom; // where the next page starts
        bool cellsDrawn;
    };
    // The page ending at 280 would cut the table, so it waits and the next page starts at 240.
    // Pages of 40 and 60 pixels are shorter than the table's 65, so waiting would not help and it
    // is drawn. The second row's text runs from 276 to 300, across the page ends 280 and 290, so
    // the next page starts at 276.
    const std::vector<Case> cases = {
        {"crosses the page end: moved", 0, 280, 240, false},
        {"fits on the page: drawn", 0, 400, 400, true},
        {"starts the page: drawn, the cut row's text moves on", 240, 40, 276, true},
        {"taller than the page: drawn", 230, 60, 276, true},
    };
    for (const auto& c : cases) {
        canvas.clearOps();
        const std::int32_t bottom =
            doc.Draw(canvas, testsupport::Window(400, c.pageHeight, c.scrollTop, true));
        // "x" stands in the first row, so finding it means that the table was begun on this page.
        bool cells = false;
        for (const auto& op : canvas.ops())
            cells |= op.kind == platform::TestCanvas::Op::Kind::Text && op.text == "x";
        EXPECT_EQ(bottom, c.pageBottom) << c.name;
        EXPECT_EQ(cells, c.cellsDrawn) << c.name;
    }
}

// With the caption below, its positions follow the cells: "ab" starts at 0, "cd" at 2, "ef" at 4
// and "cap" at 6. The end, 8, is not included, so the copy stops before the "p".
TEST_F(Tables, CopyTakesCellsInDocumentOrder) {
    auto tp = table({}, {{{{"ab"}}, {{"cd"}}}, {{{"ef"}}}});
    tp->Caption->Cell.Add(paragraph("cap"));
    tp->CaptionAbove = false;
    add(std::move(tp));
    reflow();
    // From the "b" of the first cell into the caption's "ca".
    const std::string copied = platform::utf8FromUtf16(doc.CopySelectedText(1, 8));
    // Folds each run of line breaks into one "|", so the test pins down the order and separation
    // of the texts but not the number of breaks.
    std::string flat;
    for (char c : copied)
        if (c != '\r' && c != '\n')
            flat += c;
        else if (flat.empty() || flat.back() != '|')
            flat += '|';
    EXPECT_EQ(flat, "b|cd|ef|ca|");
}
