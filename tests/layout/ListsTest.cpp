/*
 * Checks list items, vertical gaps, horizontal rules and preformatted text by the geometry they
 * produce. Gap heights and rule attributes are read straight from the sections; the other tests
 * fill a Doc, call Layout, then inspect the sections or call Draw and inspect the canvas
 * operations. Layout has to come before Draw, which paints the positions found there. Draw empties
 * the operation list first, so index 0 is the first thing painted. Expected positions rest on the
 * fixture's fixed text metrics and on 35 pixels of indent per level.
 */
#include "LayoutFixture.h"

namespace layout::testing {
namespace {

using Kind = platform::TestCanvas::Op::Kind;

TEST(Lists, GapsAndRulesFollowTheBaseFontSize) {
    struct Case {
        int FontSize, Paragraph, H1, H6, H7, Rule;
    };
    // The second row is the first scaled by 10/12 and rounded to the nearest pixel: 14 gives
    // 11.67, so 12, and 4 gives 3.33, so 3.
    for (const Case& C : std::vector<Case>{{12, 14, 16, 4, 8, 20}, {10, 12, 13, 3, 7, 17}}) {
        TSectionList List;
        List.FontSize = C.FontSize;
        List.Add(std::make_unique<TParagraphSpace>());
        List.Add(std::make_unique<THeadingSpace>(1));
        List.Add(std::make_unique<THeadingSpace>(6));
        // Level 0 fills the H7 column: its gap is 8 at size 12, twice that of level 6.
        List.Add(std::make_unique<THeadingSpace>(0));
        List.Add(std::make_unique<THorzLine>(Attrs({{html::sySize, "2"}})));
        // No layout has run, so the heights must be in place once the sections are in the list.
        EXPECT_EQ(List[0].BlockHeight, C.Paragraph) << C.FontSize;
        EXPECT_EQ(List[1].BlockHeight, C.H1) << C.FontSize;
        EXPECT_EQ(List[2].BlockHeight, C.H6) << C.FontSize;
        EXPECT_EQ(List[3].BlockHeight, C.H7) << C.FontSize;
        EXPECT_EQ(List[4].BlockHeight, C.Rule) << C.FontSize;
    }
    // A change of base size reaches the gaps through RefreshFonts.
    TSectionList List;
    List.Add(std::make_unique<TParagraphSpace>());
    List.ApplyFonts("A", "B", 24, 0, 0, 0xFFFFFF);
    EXPECT_EQ(List[0].BlockHeight, 28);
}

TEST(Lists, RuleAttributes) {
    struct Case {
        html::TAttributeList A;
        int Content, Width;
        bool Percent;
    };
    // Sizes 0 and 25 fall back to the default of 2, while 20 is taken as given. A RuleWidth of -1
    // means no usable width was named; 150% ends there too but still sets IsPercent, so the flag
    // alone does not show that there is a percentage to apply.
    for (const Case& C : std::vector<Case>{{Attrs({}), 2, -1, false},
                                           {Attrs({{html::sySize, "0"}}), 2, -1, false},
                                           {Attrs({{html::sySize, "25"}}), 2, -1, false},
                                           {Attrs({{html::sySize, "20"}}), 20, -1, false},
                                           {Attrs({{html::syWidth, "300"}}), 2, 300, false},
                                           {Attrs({{html::syWidth, "50%"}}), 2, 50, true},
                                           {Attrs({{html::syWidth, "100%"}}), 2, 100, true},
                                           {Attrs({{html::syWidth, "150%"}}), 2, -1, true},
                                           {Attrs({{html::syWidth, "0"}}), 2, -1, false}}) {
        THorzLine R(C.A);
        EXPECT_EQ(R.ContentHeight, C.Content);
        EXPECT_EQ(R.RuleWidth, C.Width);
        EXPECT_EQ(R.IsPercent, C.Percent);
    }
}

TEST(Lists, RuleRunsBetweenTheMarginsOrCentred) {
    struct Case {
        html::TAttributeList A;
        int From, To;
    };
    // Without a width the rule keeps 10 pixels free at each side of the 400. A named width ignores
    // those margins and is centred: 50% is 200 pixels, leaving 100 on either side, and 100%
    // touches both edges.
    for (const Case& C : std::vector<Case>{{Attrs({}), 10, 390},
                                           {Attrs({{html::syWidth, "50%"}}), 100, 300},
                                           {Attrs({{html::syWidth, "100%"}}), 0, 400},
                                           {Attrs({{html::syWidth, "100"}}), 150, 250}}) {
        Doc D;
        D.List.Add(std::make_unique<THorzLine>(C.A));
        D.Layout(400);
        D.Draw(400);
        // Starting from opposite extremes makes the test fail if nothing is painted, since Lo
        // would stay at 1 << 30.
        int Lo = 1 << 30, Hi = -(1 << 30);
        for (const auto& Op : D.Canvas.ops()) {
            ASSERT_EQ(Op.kind, Kind::Line);
            Lo = std::min({Lo, Op.rect.left, Op.rect.right});
            Hi = std::max({Hi, Op.rect.left, Op.rect.right});
        }
        EXPECT_EQ(Lo, C.From);
        EXPECT_EQ(Hi, C.To);
    }
}

TEST(Lists, RuleHighlightIsSilverOnWhite) {
    for (platform::Colour Back : {platform::Colour(0xFFFFFF), platform::Colour(0x202020)}) {
        Doc D;
        // The flag travels inside the colour value, yet white must still be recognised as white,
        // so the choice of highlight cannot compare the raw background with 0xFFFFFF.
        D.List.Background = Back | platform::PaletteRelative;
        D.List.Add(std::make_unique<THorzLine>(Attrs({})));
        D.Layout(400);
        D.Draw(400);
        const auto& Ops = D.Canvas.ops();
        // A rule is four lines, shadow first and highlight last. The assertion stops the test
        // before Ops[3] could be read out of range.
        ASSERT_EQ(Ops.size(), 4u);
        EXPECT_EQ(Ops[0].colour, platform::clBtnShadow);
        EXPECT_EQ(Ops[3].colour, Back == 0xFFFFFF ? 0xC0C0C0 : platform::clBtnHighlight);
    }
}

TEST(Lists, LevelsIndentAndReturnAfterTheListEnds) {
    Doc D;
    TSection& Outer = D.Para("outer");
    auto& A = D.Add<TUListItem>("one", 1, D.Font, "");
    auto& B = D.Add<TUListItem>("two", 2, D.Font, "");
    // Level 1 and number 7: the indent comes from the level alone, so it returns from 70 to 35
    // after the deeper item.
    auto& C = D.Add<TOListItem>("three", 1, 7, D.Font, "");
    TSection& After = D.Para("after");
    D.Layout(400);
    EXPECT_EQ(Outer.Lines[0].LineIndent, 0);
    EXPECT_EQ(A.Lines[0].LineIndent, 35);
    EXPECT_EQ(B.Lines[0].LineIndent, 70);
    EXPECT_EQ(C.Lines[0].LineIndent, 35);
    EXPECT_EQ(After.Lines[0].LineIndent, 0);
    EXPECT_EQ(A.ListKind, TListKind::Bulleted);
    EXPECT_EQ(C.ListKind, TListKind::Numbered);
    EXPECT_EQ(C.ItemNumber, 7);
    EXPECT_EQ(C.ListIndentX, 35);
}

TEST(Lists, NumberedMarkerEndsFivePixelsLeftOfTheTextOnItsBaseline) {
    Doc D;
    D.Add<TOListItem>("item", 1, 12, D.Font, "");
    D.Layout(400);
    D.Draw(400);
    const auto& Ops = D.Canvas.ops();
    ASSERT_FALSE(Ops.empty());
    EXPECT_EQ(Ops[0].text, "12.");
    EXPECT_EQ(Ops[0].rect.right, 35 - 5);
    EXPECT_EQ(Ops[0].rect.top, 15); // the baseline of the first line
    EXPECT_EQ(Ops[1].text, "item");
    EXPECT_EQ(Ops[1].rect.left, 35);
}

TEST(Lists, BulletColourByLevelOnLightPagesRingsOnDarkOnes) {
    struct Case {
        platform::Colour Background;
        int Level;
        platform::Colour Pen;
        bool Disc; // filled in the pen colour, else a hollow ring
    };
    // Disc colours repeat every three levels: 0 and 3 share one, as do 1 and 4, and 2 and 5. From
    // level 6 on, or on a black page, the bullet becomes a ring in the document's FontColor.
    for (const Case& C : std::vector<Case>{{0xFFFFFF, 0, 0x0000FF, true},
                                           {0xFFFFFF, 1, 0x800000, true},
                                           {0xC0C0C0, 2, 0x000080, true},
                                           {platform::clBtnFace, 3, 0x0000FF, true},
                                           {0xFFFFFF, 4, 0x800000, true},
                                           {0xC0C0C0, 5, 0x000080, true},
                                           {0xFFFFFF, 6, 0x123456, false},
                                           {0xFFFFFF, 7, 0x123456, false},
                                           {0x000000, 2, 0x123456, false}}) {
        Doc D;
        D.List.Background = C.Background;
        D.List.FontColor = 0x123456;
        D.Add<TUListItem>("x", C.Level, D.Font, "");
        D.Layout(800);
        D.Draw();
        const auto& Op = D.Canvas.ops().at(0);
        ASSERT_EQ(Op.kind, Kind::Ellipse);
        EXPECT_EQ(Op.colour, C.Pen) << C.Level;
        EXPECT_EQ(Op.fill, C.Disc ? std::optional(C.Pen) : std::nullopt) << C.Level;
        // Ref is where the item's text starts. The bullet is a 5 x 5 box ending 5 pixels before
        // it, around the middle of the 20 pixel line: level 2 gives 60 to 65 across and 8 to 13
        // down.
        const int Ref = C.Level * 35;
        EXPECT_EQ(Op.rect, (platform::Rect{Ref - 10, 10 - 2, Ref - 5, 10 + 3})) << C.Level;
    }
}

TEST(Lists, PlainItemsAndDefinitionsHaveNoMarker) {
    Doc D;
    D.Add<TUListItem>("plain", 1, D.Font, "").Plain = true;
    D.Add<TDListItem>("term", 0, D.Font, "");
    D.Layout(800);
    D.Draw();
    for (const auto& Op : D.Canvas.ops()) EXPECT_EQ(Op.kind, Kind::Text);
}

TEST(Lists, PreformattedLinesKeepBlanksAndNeverBreak) {
    Doc D;
    auto& Pre = D.Add<TPreFormated>("  a   b", 0, D.Font, "", TJustify::Left);
    Pre.AppendText(" ");
    Pre.AppendText(std::string(100, 'x'));
    int MaxWidth = 0;
    D.Layout(200);
    EXPECT_EQ(Pre.Chars.substr(0, 8), u"  a   b ");
    EXPECT_EQ(Pre.Lines.size(), 1u);
    int Min = 0, Max = 0;
    Pre.WidthRange(D.Canvas, Min, Max);
    // 7 + 1 + 100 characters at 10 pixels each make 1080. The minimum stays at 500 even though the
    // line cannot break.
    EXPECT_EQ(Max, 1080);
    EXPECT_EQ(Min, 500);
    int SW = 0;
    std::int32_t NP = 0;
    // Reflow is called directly because Doc::Layout drops the scroll width. The unbroken line must
    // report its full 1080 pixels, not the 200 offered, or its end could not be scrolled to.
    D.List.Reflow(D.Canvas, 0, 200, SW, NP);
    EXPECT_EQ(SW, 1080);
    (void)MaxWidth;
}

TEST(Lists, EmptyPreformattedLineKeepsItsHeight) {
    Doc D;
    // Doc::Add would call AppendText; this section never receives any text and must still take one
    // line of 20 pixels.
    D.List.Add(std::make_unique<TPreFormated>(D.List, 0, D.Font, "", TJustify::Left));
    EXPECT_EQ(D.Layout(200), 20);
}

TEST(Lists, PreformattedTextIsClippedToTheVisibleWidth) {
    Doc D;
    D.Add<TPreFormated>(std::string(100, 'x'), 0, D.Font, "", TJustify::Left);
    D.Layout(200);
    D.Draw(200, 100);
    ASSERT_EQ(D.Canvas.ops().size(), 1u);
    // The line reaches the canvas whole, as one operation of 100 characters, although 20 would
    // fill the window.
    EXPECT_EQ(D.Canvas.ops()[0].text.size(), 100u);
}

TEST(Lists, DeepNestingStaysLinear) {
    // Each item one level deeper, then all closed at once.
    Doc D;
    // Walking all open levels for each item would cost about 200 million steps at this depth, so
    // such a change shows as a slow run; the assertions check positions only.
    const int Depth = 20000;
    for (int L = 1; L <= Depth; ++L) D.Add<TUListItem>("x", L, D.Font, "");
    TSection& After = D.Para("after");
    D.Layout(800);
    EXPECT_EQ(After.Lines[0].LineIndent, 0);
    // Index Depth - 1 is the deepest item, as the closing paragraph follows it. Its indent is
    // 20000 * 35 = 700000, which needs more than 16 bits.
    EXPECT_EQ(dynamic_cast<TSection&>(D.List[Depth - 1]).ListIndentX, Depth * 35);
}

} // namespace
} // namespace layout::testing
