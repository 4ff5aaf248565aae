/*
 * Checks how a section splits its text into font runs and how those runs get their size, colour,
 * face and link. SwitchFont and SetLink act at the current end of the text, so the order of these
 * calls and AppendText decides where a run starts. Sizes are kept as a nominal value and turned
 * into points with the document's FontSize.
 */
#include "LayoutFixture.h"

namespace layout::testing {
namespace {

// Points are Nominal * FontSize / 12, rounded to nearest: 15 * 10 / 12 is 12.5 and gives 13, and
// 10 * 14 / 12 is 11.67 and gives 12. FontSize has to be set before SetNominalSize, which reads
// it.
TEST(Fonts, PointSizeIsNominalScaledByBaseSizeRounded) {
    struct Case {
        int FontSize, Nominal, Points;
    };
    for (const Case& C : std::vector<Case>{
             {12, 12, 12}, {10, 24, 20}, {12, 15, 15}, {10, 15, 13}, {12, 9, 9}, {14, 10, 12}}) {
        TSectionList List;
        List.FontSize = C.FontSize;
        TMyFont F;
        F.SetNominalSize(List, C.Nominal);
        EXPECT_EQ(F.pointSize, C.Points) << C.FontSize << "/" << C.Nominal;
        EXPECT_EQ(F.NominalSize, C.Nominal);
    }
}

// The section is already in the list, so ApplyFonts reaches its runs. The third run takes the
// fixed face but keeps the link colour, as no syAEnd came before it.
TEST(Fonts, RefreshFollowsDocumentFacesSizeAndLinkColour) {
    Doc D;
    TSection& S = D.Para("plain");
    S.SetLink(html::syHref, D.List, D.Font, "a.htm");
    S.AppendText("link");
    D.Font.Fixed = true;
    S.SwitchFont(D.List, D.Font);
    S.AppendText("code");
    D.List.ApplyFonts("Sans", "Mono", 24, 0x111111, 0x0000FF, 0xFFFFFF);
    ASSERT_EQ(S.Fonts.Count(), 3);
    EXPECT_EQ(S.Fonts[0].RunFont.name, "Sans");
    EXPECT_EQ(S.Fonts[0].RunFont.pointSize, 20);
    EXPECT_EQ(S.Fonts[0].RunFont.colour, 0x111111 | platform::PaletteRelative);
    EXPECT_EQ(S.Fonts[1].RunFont.colour, 0x0000FF | platform::PaletteRelative);
    EXPECT_EQ(S.Fonts[2].RunFont.name, "Mono");
    EXPECT_EQ(S.Fonts[2].RunFont.colour, 0x0000FF | platform::PaletteRelative); // still in the link
    EXPECT_EQ(D.List.FontName, "Sans");
}

// Both switches happen at position 1 with no text between them, so the second overwrites the run
// that the first one opened.
TEST(Fonts, FontChangeWithoutTextReusesTheRun) {
    Doc D;
    auto S = D.Open();
    S->AppendText("a");
    TMyFont Big = D.Font;
    Big.SetNominalSize(D.List, 24);
    S->SwitchFont(D.List, D.Font);
    S->SwitchFont(D.List, Big);
    ASSERT_EQ(S->Fonts.Count(), 2);
    EXPECT_EQ(S->Fonts[1].Pos, 1);
    EXPECT_EQ(S->Fonts[1].RunFont.NominalSize, 24);
    // And the first run too, when nothing was written yet.
    auto T = D.Open();
    T->SwitchFont(D.List, Big);
    EXPECT_EQ(T->Fonts.Count(), 1);
    EXPECT_EQ(T->Fonts[0].RunFont.NominalSize, 24);
}

// The full-size font is passed in each time and the run gets the reduced size: 12 * 3 / 4 is 9.
// The last switch brings back 12.
TEST(Fonts, SubscriptAndSuperscriptShrinkToThreeQuarters) {
    Doc D;
    TMyFont F;
    F.SetNominalSize(D.List, 12);
    auto S = std::make_unique<TSection>(D.List, 0, F, "", TJustify::Left);
    S->AppendText("H");
    S->SwitchFont(D.List, F, TSubSup::Subscript);
    S->AppendText("2");
    S->SwitchFont(D.List, F, TSubSup::Superscript);
    S->AppendText("x");
    S->SwitchFont(D.List, F);
    S->AppendText("y");
    EXPECT_EQ(S->Fonts[1].RunFont.NominalSize, 9);
    EXPECT_EQ(S->Fonts[1].ScriptShift, TSubSup::Subscript);
    EXPECT_EQ(S->Fonts[2].ScriptShift, TSubSup::Superscript);
    EXPECT_EQ(S->Fonts[3].ScriptShift, TSubSup::None);
    EXPECT_EQ(S->Fonts[3].RunFont.NominalSize, 12);
}

TEST(Fonts, LinkTargetSurvivesFontChangesUntilTheEnd) {
    Doc D;
    auto S = D.Open();
    S->AppendText("before ");
    S->SetLink(html::syHref, D.List, D.Font, "next.htm");
    S->AppendText("in ");
    TMyFont Bold = D.Font;
    Bold.bold = true;
    S->SwitchFont(D.List, Bold);
    S->AppendText("bold ");
    S->SetLink(html::syAEnd, D.List, D.Font, "");
    S->AppendText("after");
    ASSERT_EQ(S->Fonts.Count(), 4);
    EXPECT_FALSE(S->Fonts[0].RunLink);
    // The fallback "-" keeps a run without a link apart from one with a target.
    EXPECT_EQ(S->Fonts[1].RunLink.value_or("-"), "next.htm");
    EXPECT_EQ(S->Fonts[2].RunLink.value_or("-"), "next.htm");
    EXPECT_FALSE(S->Fonts[3].RunLink);
    // A paragraph that starts inside a link is in it from its first character.
    TSection Inside(D.List, 0, D.Font, "x.htm", TJustify::Left);
    EXPECT_EQ(Inside.Fonts[0].RunLink.value_or("-"), "x.htm");
}

TEST(Fonts, RunLookupFindsTheRunHoldingAPosition) {
    Doc D;
    auto S = D.Open();
    S->AppendText("aaa");
    // Switching to an equal font still opens a new run once text follows, which gives runs at 0, 3
    // and 5.
    S->SwitchFont(D.List, D.Font);
    S->AppendText("bb");
    S->SwitchFont(D.List, D.Font);
    S->AppendText("c");
    struct Case {
        int Pos, Run, Length;
    };
    // The length counts from Pos to the start of the next run, or to the end of the text for the
    // last run. Position 2 has 1 character left in its run. Position 9 lies past the length of 6,
    // so it falls in the last run and gives 6 - 9 = -3.
    for (const Case& C :
         std::vector<Case>{{0, 0, 3}, {2, 0, 1}, {3, 1, 2}, {5, 2, 1}, {9, 2, -3}}) {
        int Index = -1;
        S->Fonts.RunAtPos(C.Pos, Index);
        EXPECT_EQ(Index, C.Run) << C.Pos;
        EXPECT_EQ(S->Fonts.FontRunLength(C.Pos, S->Len), C.Length) << C.Pos;
    }
}

} // namespace
} // namespace layout::testing
