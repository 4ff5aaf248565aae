/*
 * Lays out random documents and checks rules that hold for all of them instead of exact results.
 * Each round fills a document with sections, reflows it at a random width, compares cursor
 * positions with section and line lengths, then selects, draws, copies and hit-tests. One
 * generator runs on through the rounds, so an added or removed draw changes the documents after
 * it, and a failing round can only be replayed by running those before it.
 */
#include "LayoutFixture.h"

#include "html/ClipBuffer.h"

#include <cstdint>

namespace layout::testing {
namespace {

// A fixed xorshift source so every run builds the same documents.
struct Rng {
    // Must not be zero: shifting and xoring zero gives zero again, so every later number would be
    // the same.
    std::uint64_t S;
    std::uint32_t Next() {
        S ^= S << 13;
        S ^= S >> 7;
        S ^= S << 17;
        return static_cast<std::uint32_t>(S >> 11);
    }
    // N must be positive, since N = 0 would divide by zero. The result runs from 0 to N - 1.
    int Below(int N) { return static_cast<int>(Next() % static_cast<std::uint32_t>(N)); }
};

// Random UTF-8 text: blanks, markers, a zero, accented letters, East Asian
// wide characters and a character beyond the Basic Multilingual Plane,
// which takes two positions.
std::string RandomText(Rng& R) {
    static const char* const Pool[] = {"a",      "a",          "e",    "i", "o",      " ",
                                       " ",      "\x04",       "\x02", "",  "\u00E9", "\u65E5",
                                       "\u672C", "\U0001F600", "-",    "."};
    std::string S;
    for (int N = R.Below(40); N > 0; --N) {
        const char* Piece = Pool[R.Below(sizeof Pool / sizeof *Pool)];
        // Adding a C string stops at its terminator, so a zero has to be appended as a single
        // character.
        if (*Piece)
            S += Piece;
        else
            S += '\0';
    }
    return S;
}

html::TAttributeList RandomImage(Rng& R) {
    static const char* const Align[] = {"left", "right", "top", "middle", "bottom", "x"};
    static const char* const Src[] = {"w0h0", "w1h300", "w700h20", "w40h30", "nope", ""};
    // A braced list is evaluated left to right, which fixes the order of the draws. Width and
    // height run from -100 to 799.
    return Attrs({{html::sySrc, Src[R.Below(6)]},
                  {html::syAlign, Align[R.Below(6)]},
                  {html::syWidth, std::to_string(R.Below(900) - 100)},
                  {html::syHeight, std::to_string(R.Below(900) - 100)},
                  {html::syAlt, R.Below(2) ? "alt" : ""},
                  {html::syIsMap, ""}});
}

// Random documents built through the builder's operations, laid out at
// random widths (some zero or negative) and queried everywhere: nothing may
// crash, hang or lose count of the cursor positions.
TEST(RandomModel, AnyBuildLaysOutAndAnswersQueries) {
    Rng R{0x9E3779B97F4A7C15ull};
    for (int Round = 0; Round < 2000; ++Round) {
        Doc D;
        D.List.ImagesShown = R.Below(4) != 0;
        const int Sections = 1 + R.Below(12);
        for (int I = 0; I < Sections; ++I) {
            const int Kind = R.Below(8);
            const int Level = R.Below(6);
            std::unique_ptr<TSection> S;
            if (Kind == 0) {
                D.Gap();
                continue;
            }
            if (Kind == 1) {
                D.List.Add(std::make_unique<THorzLine>(
                    Attrs({{html::syWidth, std::to_string(R.Below(300))}})));
                continue;
            }
            // Kinds 4 to 7 fall through to the plain paragraph, about half of the sections.
            if (Kind == 2)
                S = std::make_unique<TPreFormated>(D.List, Level, D.Font, "", TJustify::Left);
            else if (Kind == 3)
                S = std::make_unique<TOListItem>(D.List, Level, R.Below(1000), D.Font, "h");
            else
                S = std::make_unique<TSection>(D.List, Level, D.Font, "",
                                               static_cast<TJustify>(1 + R.Below(3)));
            const int Ops = R.Below(20);
            for (int J = 0; J < Ops; ++J) {
                // Values 3 to 5 reach the default, so about half the operations add text. A link
                // end may come with no link open, and a link may stay open to the end of the
                // section.
                switch (R.Below(6)) {
                case 0:
                    S->InsertImage(RandomImage(R));
                    break;
                case 1: {
                    TMyFont F = D.Font;
                    F.SetNominalSize(D.List, 1 + R.Below(40));
                    S->SwitchFont(D.List, F, static_cast<TSubSup>(R.Below(3)));
                    break;
                }
                case 2:
                    S->SetLink(R.Below(2) ? html::syHref : html::syAEnd, D.List, D.Font, "t");
                    break;
                default:
                    S->AppendText(RandomText(R));
                    break;
                }
            }
            if (R.Below(4) == 0) S->ApplyClear(Attrs({{html::syClear, "all"}}));
            D.List.Add(std::move(S));
        }
        const int Width = R.Below(900) - 100;
        int ScrollWidth = 0;
        std::int32_t NextPos = 0;
        const std::int32_t Height = D.List.Reflow(D.Canvas, 0, Width, ScrollWidth, NextPos);
        // Ends the test on a negative height, because Below(Height + 50) further down needs a
        // positive argument.
        ASSERT_GE(Height, 0);
        std::int32_t Total = 0;
        for (const auto& S : D.List.Sections) {
            // Sections of 5, 0 and 8 positions must start at 0, 5 and 5, and NextPos must end at
            // 13.
            EXPECT_EQ(S->FirstCursor, Total);
            Total += S->Len;
            if (auto* P = dynamic_cast<TSection*>(S.get())) {
                int Chars = 0;
                for (const LineRec& L : P->Lines) {
                    EXPECT_GE(L.CharCount, 1);
                    Chars += L.CharCount;
                }
                EXPECT_EQ(Chars, P->Len);
            }
        }
        EXPECT_EQ(NextPos, Total);
        D.View.SelFrom = R.Below(Total + 1);
        // The end may lie past the document: with Total 10 and SelFrom 10 it can reach 20.
        D.View.SelTo = D.View.SelFrom + R.Below(Total + 1);
        D.Draw(std::max(Width, 1), Height + 10);
        D.List.CopySelectedText(D.View.SelFrom, D.View.SelTo);
        for (int Q = 0; Q < 20; ++Q) {
            const int X = R.Below(1000) - 50;
            const std::int32_t Y = R.Below(Height + 50) - 10;
            std::string Link;
            D.List.LinkAt(D.Canvas, X, Y, Link);
            int XR = 0, CaretHt = 0;
            std::int32_t YR = 0;
            TCell* Cell = nullptr;
            const std::int32_t P = D.List.PositionAt(D.Canvas, X, Y, XR, YR, CaretHt, Cell);
            EXPECT_LE(P, Total);
            int PX = 0;
            std::int32_t PY = 0;
            D.List.PositionToPoint(D.Canvas, R.Below(Total + 2) - 1, PX, PY);
            // substr counts UTF-16 units, so the search text may be empty or end in half a
            // surrogate pair.
            D.List.SearchFrom(R.Below(Total + 1),
                              platform::utf16FromUtf8(RandomText(R)).substr(0, 3), R.Below(2) != 0);
            std::int32_t Top = 0;
            int Index = 0;
            D.List.FindLineTop(Y, Top, Index);
        }
    }
}

} // namespace
} // namespace layout::testing
