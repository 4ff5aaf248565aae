#include "LayoutFixture.h"
#include "platform/Unicode.h"

#include "html/ClipBuffer.h"

namespace layout::testing {
namespace {

TEST(Section, AppendTextDropsOnlyRedundantBlanks) {
    struct Case {
        std::vector<std::string> Tokens;
        std::string Text;
    };
    // A leading blank is dropped at the start of the paragraph or after another blank, and only
    // one per token: "a " and "  b" bring three blanks, of which two remain.
    for (const Case& C : std::vector<Case>{{{"a", " ", " b"}, "a b"},
                                           {{" lead"}, "lead"},
                                           {{"a ", "  b"}, "a  b"},
                                           {{"x", "", " y"}, "x y"}}) {
        Doc D;
        auto S = D.Open();
        for (const std::string& T : C.Tokens) S->AppendText(T);
        EXPECT_EQ(platform::utf8FromUtf16(S->Chars), C.Text);
        // The texts are plain ASCII, so their bytes and the UTF-16 positions in Len are equally
        // many.
        EXPECT_EQ(S->Len, static_cast<int>(C.Text.size()));
    }
}

TEST(Section, TextAfterLeadingFloatsStartsWithoutBlank) {
    Doc D;
    auto S = D.Open();
    S->InsertImage(Attrs({{html::sySrc, "w10h10"}, {html::syAlign, "left"}}));
    S->AppendText(" word");
    // The picture's marker stands first, yet the blank is dropped, because a floating picture does
    // not count as content at the start of a line.
    EXPECT_EQ(S->Chars, u"\x04word");
    // An inline image is content: the blank after it stays.
    auto T = D.Open();
    T->InsertImage(Attrs({{html::sySrc, "w10h10"}}));
    T->AppendText(" word");
    EXPECT_EQ(T->Chars, u"\x04 word");
}

TEST(Section, TextStopsGrowingPastTheLimitEvenForHugeTokens) {
    Doc D;
    auto S = D.Open();
    const std::string Word(5'000'000, 'w');
    for (int I = 0; I < 30; ++I) S->AppendText(Word);
    // Text may pass the limit a little, but a token has to be cut: taking even one whole would add
    // 5,000,000 characters.
    EXPECT_GT(S->Len, MaxSectionChars);
    EXPECT_LT(S->Len, MaxSectionChars + 2000);
    D.List.Add(std::move(S));
    D.Layout(100); // one overflowing line, laid out in bounded time
}

TEST(Section, MarkBreakGivesAnEmptyParagraphOneBlank) {
    Doc D;
    auto S = D.Open(TJustify::Right);
    EXPECT_EQ(S->MarkBreak(), TJustify::Right);
    // AppendText would drop a blank at the start of a paragraph, so MarkBreak has to put this one
    // in by itself. It leaves text that is already there alone.
    EXPECT_EQ(S->Chars, u" ");
    auto T = D.Open();
    T->AppendText("x");
    T->MarkBreak();
    EXPECT_EQ(T->Chars, u"x");
}

TEST(Section, ApplyClearReadsTheClearAttribute) {
    struct Case {
        std::string Value;
        int Type;
    };
    // Case is ignored, and a value other than left or right counts as all, even an empty one or
    // "lefty". Only a missing attribute, as in the last check, leaves the type at 0.
    for (const Case& C :
         std::vector<Case>{{"left", 1}, {"RIGHT", 2}, {"all", 3}, {"", 3}, {"lefty", 3}}) {
        Doc D;
        auto S = D.Open();
        S->ApplyClear(Attrs({{html::syClear, C.Value}}));
        EXPECT_EQ(S->ClearType, C.Type) << C.Value;
    }
    Doc D;
    auto S = D.Open();
    S->ApplyClear(Attrs({{html::syAlign, "left"}}));
    EXPECT_EQ(S->ClearType, 0);
}

// Every character is 10 pixels wide.
TEST(Section, LinesBreakAtBlanksAndLongWordsOverflow) {
    struct Case {
        std::string Text;
        int Width;
        std::vector<int> Lines;
    };
    // A blank counts towards the width when a line could end after it: in "a b c d e" at 30
    // pixels, "a b" fits but its blank does not, so the line goes back to "a ". The last line, "d
    // e", has no blank behind it and fits. Further blanks after a word stay with it even past the
    // edge, as in "ab   cd". Zero and negative widths give one word a line.
    for (const Case& C : std::vector<Case>{
             {"aaaa bbbb cccc", 100, {10, 4}},
             {"abc def", 40, {4, 3}},
             {"abcde", 50, {5}},
             {"aaaaaaaaaaaaaaa", 100, {15}},
             {"aaa bbbbbbbbbbbbbbbb", 100, {4, 16}},
             {"a b c d e", 30, {2, 2, 2, 3}},
             {"ab   cd", 30, {5, 2}},
             {"ab cd", 0, {3, 2}},
             {"ab cd", -50, {3, 2}},
         }) {
        Doc D;
        TSection& S = D.Para(C.Text);
        D.Layout(C.Width);
        EXPECT_EQ(CharCounts(S), C.Lines) << C.Text << " at " << C.Width;
        // The counts have to add up to the length, so no character is lost or put on two lines.
        int Total = 0;
        for (int N : CharCounts(S)) Total += N;
        EXPECT_EQ(Total, S.Len);
    }
}

TEST(Section, LineEndsBeforeAnEmbeddedObject) {
    Doc D;
    auto S = D.Open();
    S->AppendText("abcdefg");
    S->InsertImage(Attrs({{html::sySrc, "w30h10"}}));
    S->AppendText("hij");
    // Moving the pointer into the list does not move the section, so a reference taken before
    // stays good.
    TSection& R = *S;
    D.List.Add(std::move(S));
    D.Layout(80); // the word fits, the image after it does not
    // The word takes 70 of 80 pixels and the picture needs 30. The second line holds the picture's
    // one position and the three letters.
    EXPECT_EQ(CharCounts(R), (std::vector<int>{7, 4}));
}

// A line that starts with an object and then meets a word too long for the
// rest of it. Text is 10 pixels a character; "w30" is a 30-pixel picture.
TEST(Section, WordTooLongAfterAnObjectAtTheLineStart) {
    struct Case {
        const char* Name;
        std::string Before;
        const char* Align; // of the picture
        int Pictures;
        std::string After;
        int Width;
        std::vector<int> Lines;
    };
    const std::vector<Case> Cases{
        // No break opportunity after the line start: the word stays with
        // the objects and overflows. Breaking after floats would only leave
        // an empty line beside them.
        {"left float", "", "left", 1, "abcdefgh", 60, {9}},
        {"two left floats", "", "left", 2, "abcdefgh", 110, {10}},
        {"right float", "", "right", 1, "abcdefgh", 60, {9}},
        {"inline", "", "bottom", 1, "abcdefgh", 60, {9}},
        // A picture wider than the line takes the blanks after it along, so
        // the next line does not start with one.
        {"inline then blank", "", "bottom", 1, " abc", 20, {2, 3}},
        // Later in the line an object is a break opportunity as usual.
        {"after a word", "ab", "bottom", 1, "abcdefgh", 60, {3, 8}},
        {"after a word and a float", "ab", "left", 1, "abcdefgh", 60, {3, 8}},
    };
    // In the first case the word needs 80 pixels and the float leaves at most 30 of 60. As there
    // is nowhere to break, the marker and the 8 letters form one line of 9. With "ab" in front the
    // line ends after the picture, 2 + 1 positions, and the word gets a line of its own.
    for (const Case& C : Cases) {
        Doc D;
        auto S = D.Open();
        S->AppendText(C.Before);
        for (int I = 0; I < C.Pictures; ++I)
            S->InsertImage(Attrs({{html::sySrc, "w30h30"}, {html::syAlign, C.Align}}));
        S->AppendText(C.After);
        TSection& R = *S;
        D.List.Add(std::move(S));
        D.Layout(C.Width);
        EXPECT_EQ(CharCounts(R), C.Lines) << C.Name;
    }
}

TEST(Section, JustificationPlacesTheLine) {
    struct Case {
        std::string Text;
        int Justify, Width, Indent;
        int Level = 0;
        int Float = 0; // width of a left-floating picture before the text
    };
    // Centring halves the free space and drops the fraction. At level 1 the space from 35 to 200
    // is 165 wide, the text 50, so the line starts at 35 + 115 / 2 = 92. Beside the float it is 45
    // + 105 / 2 = 97. Right-aligned text ends at the right edge whatever the left margin is, hence
    // 150 at level 1 too.
    for (const Case& C : std::vector<Case>{
             {"abcde", 1, 200, 0},
             {"abcde", 2, 200, 75},
             {"abcde", 3, 200, 150},
             {"abcde fghij", 2, 100, 25},            // the trailing blank does not count
             {"aaaaaaaaaaaaaaaaaaaa", 2, 100, 0},    // too wide: keeps the left margin
             {"aaaaaaaaaaaaaaaaaaaa", 3, 100, -100}, // right may start left of it
             // Centred in the space between both margins: 35..200 in a list,
             // 45..200 beside a 40-pixel float.
             {"abcde", 2, 200, 92, 1},
             {"abcde", 2, 200, 97, 0, 40},
             {"abcde", 3, 200, 150, 1},
         }) {
        Doc D;
        auto Open = D.Open(static_cast<TJustify>(C.Justify), C.Level);
        if (C.Float > 0)
            Open->InsertImage(Attrs(
                {{html::sySrc, "w" + std::to_string(C.Float) + "h30"}, {html::syAlign, "left"}}));
        Open->AppendText(C.Text);
        TSection& S = *Open;
        D.List.Add(std::move(Open));
        D.Layout(C.Width);
        ASSERT_FALSE(S.Lines.empty());
        EXPECT_EQ(S.Lines[0].LineIndent, C.Indent)
            << C.Text << " " << C.Justify << " level " << C.Level << " float " << C.Float;
    }
}

TEST(Section, HeightsAndCursorsRunThroughTheDocument) {
    Doc D;
    TSection& A = D.Para("aaaa bbbb cccc");
    D.Gap();
    TSection& B = D.Para("dd");
    // Two lines, the paragraph gap of 14 and one more line.
    EXPECT_EQ(D.Layout(100), 20 + 20 + 14 + 20);
    EXPECT_EQ(A.FirstCursor, 0);
    // The gap takes up height but no cursor positions, so the second paragraph starts right after
    // the 14 characters of the first and the document has 14 + 2.
    EXPECT_EQ(B.FirstCursor, 14);
    EXPECT_EQ(B.LaidTop, 54);
    EXPECT_EQ(D.List.Len, 16);
    EXPECT_EQ(A.Lines[1].Descent, 5);
    EXPECT_EQ(A.Lines[1].LineHeight, 20);
}

TEST(Section, TallestRunSetsTheLine) {
    Doc D;
    auto S = D.Open();
    S->AppendText("small ");
    TMyFont Big = D.Font;
    // In the test metrics a line is twice the nominal size high and its descent half the size, so
    // size 20 gives 40 and 10. The small run on the same line does not lower these.
    Big.SetNominalSize(D.List, 20);
    S->SwitchFont(D.List, Big);
    S->AppendText("BIG");
    TSection& R = *S;
    D.List.Add(std::move(S));
    D.Layout(800);
    EXPECT_EQ(R.Lines[0].LineHeight, 40);
    EXPECT_EQ(R.Lines[0].Descent, 10);
}

TEST(Section, SubAndSuperscriptsShiftTheirBaseline) {
    Doc D;
    auto S = D.Open();
    S->AppendText("x");
    S->SwitchFont(D.List, D.Font, TSubSup::Superscript);
    S->AppendText("2");
    S->SwitchFont(D.List, D.Font, TSubSup::Subscript);
    S->AppendText("i");
    D.List.Add(std::move(S));
    D.Layout(800);
    D.Draw();
    std::map<std::string, int> Baseline;
    for (const auto& Op : D.Canvas.ops())
        if (Op.kind == platform::TestCanvas::Op::Kind::Text) Baseline[Op.text] = Op.rect.top;
    // Line height 20, descent 5; the small runs are 8 points (16 high, descent 4).
    EXPECT_EQ(Baseline["x"], 15);
    EXPECT_EQ(Baseline["2"], 15 - 16 / 3);
    EXPECT_EQ(Baseline["i"], 15 + 4 / 2 + 1);
}

TEST(Section, SelectionIsDrawnAsItsOwnPieceInTheHighlightColours) {
    // Light text on a dark cell and a link coloured like the page: inverse
    // colours would hide both, the highlight shows them.
    struct Case {
        platform::Colour text, page;
    } cases[] = {{0xFFFFFF, 0x000000}, {0x0000FF, 0x0000FF}, {0, 0xFFFFFF}};
    for (const auto& c : cases) {
        Doc D;
        D.List.Background = c.page;
        D.Font.colour = c.text;
        D.Para("hello world");
        D.Layout(800);
        D.View.SelFrom = 2;
        D.View.SelTo = 7;
        D.Draw();
        std::vector<platform::TestCanvas::Op> Pieces;
        for (const auto& Op : D.Canvas.ops())
            if (Op.kind == platform::TestCanvas::Op::Kind::Text) Pieces.push_back(Op);
        ASSERT_EQ(Pieces.size(), 3u);
        EXPECT_EQ(Pieces[0].text, "he");
        EXPECT_FALSE(Pieces[0].fill.has_value());
        EXPECT_EQ(Pieces[1].text, "llo w");
        EXPECT_EQ(Pieces[1].colour, platform::clHighlightText);
        EXPECT_EQ(Pieces[1].fill, std::optional<platform::Colour>(platform::clHighlight));
        EXPECT_EQ(Pieces[2].text, "orld");
    }
}

TEST(Section, PrintingMovesALineThatCrossesThePageBottomToTheNextPage) {
    Doc D;
    D.View.Printing = true;
    TSection& S = D.Para("aaaa bbbb cccc dddd");
    D.Layout(50); // four lines of 20
    EXPECT_EQ(D.Draw(50, 50), 40);
    EXPECT_EQ(D.Canvas.drawnText(), "aaaa bbbb ");
    EXPECT_EQ(S.Lines.size(), 4u);
}

TEST(Section, SearchFromMatchesCaseOnlyWhenAsked) {
    Doc D;
    D.Para("The cat sat.");
    D.Para("Cat!");
    D.Layout(800);
    struct Case {
        std::int32_t From;
        std::string Find;
        bool MatchCase;
        std::int32_t Found;
    };
    // The first paragraph has 12 characters, so "Cat!" starts at position 12 and the document ends
    // at 16. From 5, the word at 4 has already been passed and the next match is 12. Results are
    // positions in the whole document, and -1 means none.
    for (const Case& C : std::vector<Case>{{0, "cat", false, 4},
                                           {0, "CAT", false, 4},
                                           {5, "cat", false, 12},
                                           {5, "cat", true, -1},
                                           {0, "Cat", true, 12},
                                           {0, "the", false, 0},
                                           {0, "sat.C", false, -1}, // no match across sections
                                           {0, "xyz", false, -1},
                                           {16, "!", false, -1}}) {
        EXPECT_EQ(D.List.SearchFrom(C.From, platform::utf16FromUtf8(C.Find), C.MatchCase), C.Found)
            << C.Find << " from " << C.From;
    }
}

TEST(Section, CopyAddsLinesWithIndentOnlyFromALineStart) {
    Doc D;
    D.Para("first");
    D.Gap();
    TSection& Item = D.Para("indented", TJustify::Left, 2); // level 2: 70 pixels in
    D.Layout(800);
    struct Case {
        std::int32_t From, To;
        std::string Text;
    };
    for (const Case& C : std::vector<Case>{{0, 13, "first\r\n\r\n      indented\r\n"},
                                           {7, 9, "de\r\n"},
                                           {5, 9, "      inde\r\n"},
                                           {1, 3, "ir\r\n"}}) {
        EXPECT_EQ(D.Copy(C.From, C.To), C.Text) << C.From << ".." << C.To;
    }
    EXPECT_EQ(Item.FirstCursor, 5);
}

TEST(Section, AnEmptySelectionCopiesNothing) {
    Doc D;
    D.Para("text");
    D.Layout(800);
    EXPECT_EQ(D.Copy(2, 2), "");
    EXPECT_EQ(D.Copy(3, 1), "");
}

TEST(ClipBuffer, DropsMarkersAndStopsAtItsCapacity) {
    html::ClipBuffer B;
    // The literals are split because b and c are hexadecimal digits: written in one piece, they
    // would become part of the escape before them.
    B.AppendTextLine(u"a\x04"
                     "b\x02"
                     "c");
    EXPECT_EQ(B.Text(), u"abc\r\n");
    B.AppendText(std::u16string(40000, u'x'));
    // One less than Size is the most the buffer takes. What goes beyond is dropped without an
    // error, and a later append changes nothing.
    EXPECT_EQ(B.Len(), html::ClipBuffer::Size - 1);
    B.AppendText(u"more");
    EXPECT_EQ(B.Len(), html::ClipBuffer::Size - 1);
}

TEST(Section, PositionAtAndPositionToPointAgree) {
    Doc D;
    D.Para("abcdef");
    D.Para("ghij klmn", TJustify::Left, 1);
    D.Layout(800);
    D.Draw();
    struct Case {
        int X;
        std::int32_t Y;
        std::int32_t Pos;
        int XR;
    };
    // A point belongs to the nearer edge of a character: x = 25 is the middle of the third one and
    // still gives 2, 26 gives 3. Beyond the end of the line the last position is given. The second
    // paragraph is indented by 35, so x = 56 is 21 pixels into it: position 6 + 2, with its edge
    // at 35 + 20.
    for (const Case& C : std::vector<Case>{{25, 5, 2, 20},
                                           {26, 5, 3, 30},
                                           {0, 5, 0, 0},
                                           {500, 5, 6, 60},
                                           {10, 25, 6, -1}, // left of an indented line: its start
                                           {56, 25, 8, 55}}) {
        int XR = -1, CaretHt = 0;
        std::int32_t YR = -1;
        TCell* Cell = nullptr;
        EXPECT_EQ(D.List.PositionAt(D.Canvas, C.X, C.Y, XR, YR, CaretHt, Cell), C.Pos)
            << C.X << "," << C.Y;
        EXPECT_EQ(XR, C.XR) << C.X << "," << C.Y;
        EXPECT_EQ(CaretHt, 20);
        EXPECT_EQ(Cell, &D.List);
    }
    int X = 0;
    std::int32_t Y = 0;
    ASSERT_TRUE(D.List.PositionToPoint(D.Canvas, 8, X, Y));
    EXPECT_EQ(X, 35 + 20);
    EXPECT_EQ(Y, 20);
    // The document has 6 + 9 = 15 characters, so position 99 does not exist and has no point.
    EXPECT_FALSE(D.List.PositionToPoint(D.Canvas, 99, X, Y));
}

TEST(Section, LinkAtFindsTheRunUnderThePoint) {
    Doc D;
    auto S = D.Open();
    S->AppendText("go ");
    // A link applies to the text appended after it, so the calls have to alternate with AppendText
    // in reading order.
    S->SetLink(html::syHref, D.List, D.Font, "there.htm");
    S->AppendText("here");
    S->SetLink(html::syAEnd, D.List, D.Font, "");
    S->AppendText(" now");
    D.List.Add(std::move(S));
    D.Layout(800);
    D.Draw();
    struct Case {
        int X;
        bool Hit;
    };
    // The link text "here" covers pixels 30 to 70, after the three characters of "go ". A point
    // right of the whole line hits nothing, although the line does contain a link.
    for (const Case& C :
         std::vector<Case>{{5, false}, {35, true}, {69, true}, {75, false}, {300, false}}) {
        std::string Link;
        EXPECT_EQ(D.List.LinkAt(D.Canvas, C.X, 10, Link), C.Hit) << C.X;
        if (C.Hit) {
            EXPECT_EQ(Link, "there.htm");
        }
    }
}

TEST(Section, WideCharactersBreakLikeWords) {
    // W is an East Asian wide character, 10 pixels; E one beyond the Basic
    // Multilingual Plane: two positions, 20 pixels on the test canvas.
    const std::string W = "\u65E5", E = "\U0001F600";
    struct Case {
        const char* Name;
        std::string Text;
        int Width;
        std::vector<int> Lines;
        bool Picture = false; // a 30-pixel inline picture comes first
    };
    // The counts are UTF-16 positions, so a character beyond the basic plane counts as 2. In
    // "pairs" two of them would need 40 pixels of 30, so each gets its own line. In "letters then
    // pairs" the letters and one pair take 20 + 20 of 45 pixels, which makes a line of 4
    // positions.
    const std::vector<Case> Cases{
        {"wide only", W + W + W + W + W + W, 45, {4, 2}},
        // A line may also end between a wide character and other text.
        {"letters then wide", "abc" + W + W, 35, {3, 2}},
        {"one letter then wide", "a" + W + W, 10, {1, 1, 1}},
        {"wide then letters", W + "abc", 30, {1, 3}},
        // Other words still break at blanks only.
        {"words", "abc defgh", 55, {4, 5}},
        // A word too long for the line overflows only to the next wide
        // character, which starts a word of its own.
        {"long word then wide", "abcdef" + W, 30, {6, 1}},
        // One wider than the line still goes whole.
        {"wide in a narrow line", W + W, 5, {1, 1}},
        {"picture then wide", W + W + W, 15, {1, 1, 1, 1}, true},
        // A surrogate pair is never split, however narrow the line.
        {"pairs", E + E + E, 30, {2, 2, 2}},
        {"pairs in a narrow line", "a" + E + E, 1, {1, 2, 2}},
        {"letters then pairs", "ab" + E + E, 45, {4, 2}},
    };
    for (const Case& C : Cases) {
        Doc D;
        auto Open = D.Open();
        if (C.Picture) Open->InsertImage(Attrs({{html::sySrc, "w30h10"}}));
        Open->AppendText(C.Text);
        TSection& S = *Open;
        D.List.Add(std::move(Open));
        D.Layout(C.Width);
        EXPECT_EQ(CharCounts(S), C.Lines) << C.Name;
    }
}

TEST(Section, WidthRangeGivesWidestWordAndWholeText) {
    struct Case {
        const char* Text;
        int Min, Max; // without the 35-pixel indent
    } Cases[] = {
        {"aa bbbb c", 40, 90},
        // Wide characters are words of their own.
        {"\u65E5\u672C\u8A9E\u8A9E\u8A9E ab", 20, 80},
    };
    // No layout is run first: the range comes from the text alone, and the indent is part of both
    // values. In the second case "ab" is the widest word at 20, as the wide characters stand for
    // 10 each, and the whole is 5 + 1 + 2 characters, 80 pixels.
    for (const Case& C : Cases) {
        Doc D;
        TSection& S = D.Para(C.Text, TJustify::Left, 1);
        int Min = 0, Max = 0;
        S.WidthRange(D.Canvas, Min, Max);
        EXPECT_EQ(Min, C.Min + 35) << C.Text;
        EXPECT_EQ(Max, C.Max + 35) << C.Text;
    }
}

TEST(Section, DuplicateCopiesContentButNotLines) {
    Doc D;
    TSection& S = D.Para("copy me", TJustify::Centre, 1);
    D.Layout(800);
    auto Copy = TSectionList::Duplicate(D.List);
    ASSERT_EQ(Copy->Count(), 1);
    // A cast to a reference throws if the copy were of another type, so the checks below need no
    // null test.
    auto& C = dynamic_cast<TSection&>((*Copy)[0]);
    EXPECT_EQ(C.Chars, S.Chars);
    EXPECT_EQ(C.Justify, TJustify::Centre);
    EXPECT_EQ(C.Level, 1);
    EXPECT_EQ(C.BlockHeight, S.BlockHeight);
    EXPECT_TRUE(C.Lines.empty());
    // The copied section has to point to its new list; with the old one it would depend on a
    // document that may be gone.
    EXPECT_EQ(C.OwnerDoc, Copy.get());
    EXPECT_EQ(Copy->ImageCache, nullptr);
    int SW;
    std::int32_t NP = 0;
    // The copy has no lines of its own until it is laid out, and at the same width it must come to
    // the same height as the original.
    EXPECT_EQ(Copy->Reflow(D.Canvas, 0, 800, SW, NP), S.BlockHeight);
}

TEST(Section, ALineIsOrderedAsAWholeInItsParagraphsDirection) {
    // "<B>Hebrew:</B> [Hebrew]. and Latin.": the blank and the full stop
    // around the Hebrew words belong to the Latin line, not to the Hebrew.
    const std::string Hebrew = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    struct Case {
        bool rtl;
        std::vector<std::pair<std::string, bool>> shown; // left to right: text, drawn right to left
    } cases[] = {
        {false, {{"Hebrew:", false}, {" ", false}, {Hebrew, true}, {". and Latin.", false}}},
        // In a right-to-left paragraph the Latin words are the embedded run.
        {true,
         {{".", true},
          {"and Latin", false},
          {" " + Hebrew + ". ", true},
          {":", true},
          {"Hebrew", false}}},
    };
    for (const auto& c : cases) {
        Doc D;
        auto S = D.Open();
        S->RightToLeft = c.rtl;
        TMyFont Bold = D.Font;
        Bold.bold = true;
        S->SwitchFont(D.List, Bold);
        S->AppendText("Hebrew:");
        S->SwitchFont(D.List, D.Font);
        S->AppendText(" " + Hebrew + ". and Latin.");
        D.List.Add(std::move(S));
        D.Layout(800);
        D.Draw();
        std::vector<std::pair<std::string, bool>> Shown;
        int X = -1;
        for (const auto& Op : D.Canvas.ops()) {
            if (Op.kind != platform::TestCanvas::Op::Kind::Text) continue;
            EXPECT_GT(Op.rect.left, X) << Op.text; // every piece right of the one before
            X = Op.rect.left;
            Shown.emplace_back(Op.text, Op.rightToLeft);
        }
        EXPECT_EQ(Shown, c.shown) << (c.rtl ? "right to left" : "left to right");
    }
}

TEST(Section, HitTestsFindWhatAReorderedLineShowsUnderThePoint) {
    // A right-to-left paragraph "[alef bet] <A>xy</A>.": on the screen the
    // full stop stands at the left, then "xy", then the Hebrew at the right.
    Doc D;
    auto S = D.Open(TJustify::Left);
    S->RightToLeft = true;
    S->AppendText("\u05D0\u05D1 ");
    S->SetLink(html::syHref, D.List, D.Font, "there.htm");
    S->AppendText("xy");
    S->SetLink(html::syAEnd, D.List, D.Font, "");
    S->AppendText(".");
    D.List.Add(std::move(S));
    D.Layout(800);
    D.Draw();
    // Ten pixels a character: "." 0-10, "xy" 10-30, " " 30-40, Hebrew 40-60.
    struct Case {
        int X;
        bool Link;
        std::int32_t Position; // the caret's cursor position
    } cases[] = {{5, false, 5},  {15, true, 3},  {25, true, 4},
                 {43, false, 2}, {47, false, 1}, {58, false, 0}};
    for (const auto& c : cases) {
        std::string Link;
        EXPECT_EQ(D.List.LinkAt(D.Canvas, c.X, 10, Link), c.Link) << c.X;
        int XR = 0, CaretHt = 0;
        std::int32_t YR = 0;
        TCell* Cell = nullptr;
        EXPECT_EQ(D.List.PositionAt(D.Canvas, c.X, 10, XR, YR, CaretHt, Cell), c.Position) << c.X;
    }
}

} // namespace
} // namespace layout::testing
