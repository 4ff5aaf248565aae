// What the pages in pages/ paint, where the dump does not tell: markers,
// rules, cell colours, font styles and missing pictures, drawn on the test
// canvas; and the anchors a page names.

#include "parser/HtmlParser.h"

#include "layout/SectionList.h"

#include "platform/TestCanvas.h"
#include "tests/support/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Op = platform::TestCanvas::Op;

const std::string Pages = QP_LAYOUT_PAGES;

struct Painted {
    layout::TSectionList Doc;
    parser::TAnchorNames Anchors;
    platform::TestCanvas Canvas;

    // Selected: the cursor positions painted as a selection.
    explicit Painted(const std::string& Name, std::pair<int, int> Selected = {0, 0}) {
        Doc.BaseFolder = Pages;
        Doc.Background = 0xFFFFFF;
        Doc.FontColor = 0;
        parser::ParseHtmlFile(Doc, Anchors, Pages + "/" + Name);
        int MaxHorz = 0;
        std::int32_t NextPos = 0;
        const std::int32_t Height = Doc.Reflow(Canvas, 0, 780, MaxHorz, NextPos);
        Canvas.clearOps();
        layout::TPaintRequest Request = testsupport::Window(800, Height + 1);
        Request.SelFrom = Selected.first;
        Request.SelTo = Selected.second;
        Doc.Draw(Canvas, Request);
    }
    std::vector<Op> Of(Op::Kind Kind) const {
        std::vector<Op> R;
        for (const Op& O : Canvas.ops())
            if (O.kind == Kind) R.push_back(O);
        return R;
    }
    const Op* Text(const std::string& T) const {
        for (const Op& O : Canvas.ops())
            if (O.kind == Op::Kind::Text && O.text == T) return &O;
        return nullptr;
    }
};

TEST(PaintedPages, ListMarkersFollowTheirTypes) {
    Painted P("list-types.htm");
    for (const char* Marker : {"A.", "ii.", "J.", "K.", "IV.", "V.", "a.", "b."})
        EXPECT_NE(P.Text(Marker), nullptr) << Marker;
    // Square, circle and disc, in the text colour.
    ASSERT_EQ(P.Of(Op::Kind::FillRect).size(), 1u);
    EXPECT_EQ(P.Of(Op::Kind::FillRect)[0].rect.width(), 5);
    const auto Round = P.Of(Op::Kind::Ellipse);
    ASSERT_EQ(Round.size(), 3u); // circle, disc, and the default bullet of the last list
    EXPECT_FALSE(Round[0].fill.has_value());
    EXPECT_EQ(Round[1].fill, std::optional<platform::Colour>(0));
}

TEST(PaintedPages, BlocksThatBeginItemsKeepTheirMarkers) {
    Painted P("list-blocks.htm");
    EXPECT_EQ(P.Of(Op::Kind::Ellipse).size(), 3u);
    for (const char* Marker : {"1.", "2.", "3."}) {
        const Op* M = P.Text(Marker);
        ASSERT_NE(M, nullptr) << Marker;
        EXPECT_LT(M->rect.left, 35) << Marker; // left of the item's text, beside it
    }
    // The numbers stand on the baselines of the blocks' first lines.
    EXPECT_EQ(P.Text("2.")->rect.top, P.Text("second, preformatted")->rect.top);
    EXPECT_EQ(P.Text("3.")->rect.top, P.Text("Third, in a division")->rect.top);
}

TEST(PaintedPages, RulesAlignAndNoShadeIsSolid) {
    Painted P("rules.htm");
    const auto Lines = P.Of(Op::Kind::Line);
    ASSERT_EQ(Lines.size(), 12u);                   // three grooves of four lines each
    EXPECT_EQ(Lines[0].rect.left, 0);               // WIDTH=200 ALIGN=left
    EXPECT_EQ(Lines[4].rect.left, 780 - 390);       // 50% ALIGN=right
    EXPECT_EQ(Lines[8].rect.left, (780 - 100) / 2); // centred by default
    const auto Solid = P.Of(Op::Kind::FillRect);
    ASSERT_EQ(Solid.size(), 1u);
    EXPECT_EQ(Solid[0].rect.height(), 3);
    EXPECT_EQ(Solid[0].colour, platform::clBtnShadow);
}

TEST(PaintedPages, RowColoursFillCellsWithoutTheirOwn) {
    Painted P("row-colours.htm");
    std::vector<platform::Colour> Fills;
    for (const Op& O : P.Of(Op::Kind::FillRect)) Fills.push_back(O.colour & 0xFFFFFF);
    EXPECT_EQ(Fills, (std::vector<platform::Colour>{0x00FFFF, 0xFFFF00}));
}

TEST(PaintedPages, StrikeAndUnderlineAreFontStyles) {
    Painted P("font-styles.htm");
    for (const char* Struck : {"struck", "struck too"}) {
        ASSERT_NE(P.Text(Struck), nullptr) << Struck;
        EXPECT_TRUE(P.Text(Struck)->font.strikeOut) << Struck;
    }
    ASSERT_NE(P.Text("underlined"), nullptr);
    EXPECT_TRUE(P.Text("underlined")->font.underline);
    EXPECT_FALSE(P.Text("underlined")->font.strikeOut);
}

TEST(PaintedPages, AnEmptyBorderFramesTheTable) {
    Painted P("border-empty.htm");
    EXPECT_FALSE(P.Of(Op::Kind::Line).empty());
}

TEST(PaintedPages, AMissingPictureKeepsItsBoxAndClipsItsText) {
    Painted P("missing-picture.htm");
    const auto Frames = P.Of(Op::Kind::FrameRect);
    ASSERT_FALSE(Frames.empty());
    const platform::Rect Box = Frames[0].rect;
    EXPECT_EQ(Box.width(), 60);
    EXPECT_EQ(Box.height(), 40);
    const Op* Alt = P.Text("A long alternative text that does not fit");
    ASSERT_NE(Alt, nullptr);
    EXPECT_GT(Alt->rect.left, Box.left);
    EXPECT_LT(Alt->rect.top, Box.bottom); // inside the box, cut off at its edge
    // The text after it stands beside the box, not beside its text.
    EXPECT_EQ(P.Text(" after. ")->rect.left, Box.right);
}

TEST(PaintedPages, AnyIdIsAnAnchor) {
    Painted P("ids.htm");
    for (const char* Name : {"INSTALL", "STEP", "API", "TABLE", "CELL"})
        EXPECT_TRUE(P.Anchors.contains(Name)) << Name;
}

TEST(PaintedPages, SelectedTextTakesTheHighlightColours) {
    // Everything selected: light text on its dark cell and a link coloured
    // like the page would vanish in inverted colours.
    Painted P("selection-colours.htm", {0, 1000});
    int Texts = 0;
    for (const Op& O : P.Of(Op::Kind::Text)) {
        ++Texts;
        EXPECT_EQ(O.colour, platform::clHighlightText) << O.text;
        EXPECT_EQ(O.fill, std::optional<platform::Colour>(platform::clHighlight)) << O.text;
    }
    EXPECT_GE(Texts, 3);
}

TEST(PaintedPages, LinesAreOrderedInTheirParagraphsDirection) {
    Painted P("bidi.htm");
    std::vector<std::pair<std::string, bool>> Shown;
    for (const Op& O : P.Of(Op::Kind::Text)) Shown.emplace_back(O.text, O.rightToLeft);
    const std::string Shalom = "\u05E9\u05DC\u05D5\u05DD";
    const std::vector<std::pair<std::string, bool>> Expected = {
        // Left to right: the Hebrew words are the one run drawn right to left.
        {"Hebrew:", false},
        {" ", false},
        {Shalom + " \u05E2\u05D5\u05DC\u05DD", true},
        {". and Latin. ", false},
        // Right to left: the Latin words and the number are runs of their
        // own, and the full stop at the end of the line stands at its left.
        {". ", true},
        {"and Latin", false},
        {" ", true},
        {"123", false},
        {Shalom + " ", true},
        {".", true},
        {"Left in a right-to-left division", false},
    };
    EXPECT_EQ(Shown, Expected);
}

TEST(PaintedPages, AScriptWithoutAFontIsTextLikeAnyOther) {
    // The canvas decides what no font shows; the page keeps every character.
    Painted P("no-font-script.htm");
    EXPECT_NE(P.Canvas.drawnText().find("String::from(\"\u0928\u092E\u0938\u094D\u0924\u0947\");"),
              std::string::npos);
}

} // namespace
