#include "platform/Bidi.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace platform;

namespace {

// The line as it stands on the screen from left to right: its runs in
// visual order, each right-to-left run with its characters reversed.
std::string Visual(const std::u16string& Text, bool RightToLeft) {
    std::vector<BidiClass> Classes;
    for (const char16_t u : Text) Classes.push_back(coarseBidiClass(u));
    const auto Levels = bidiLevels(Classes, RightToLeft);
    std::u16string Out;
    for (const BidiRun& R : visualRuns(Levels)) {
        std::u16string Piece = Text.substr(R.Start, R.Length);
        if (R.RightToLeft()) std::reverse(Piece.begin(), Piece.end());
        Out += Piece;
    }
    return utf8FromUtf16(Out);
}

} // namespace

TEST(Bidi, LinesAreOrderedAsAWhole) {
    struct Case {
        std::u16string text;
        bool rtl;
        std::string shown;
    } cases[] = {
        {u"plain text, 1 2 3.", false, "plain text, 1 2 3."},
        // The fault of resolving by font runs: the blanks and the full stop
        // between Hebrew and Latin take the paragraph's direction.
        {u"Hebrew: \u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD. and Latin.", false,
         "Hebrew: \u05DD\u05DC\u05D5\u05E2 \u05DD\u05D5\u05DC\u05E9. and Latin."},
        // Numbers inside right-to-left text keep their own order.
        {u"\u05D0 123 \u05D1", false, "\u05D1 123 \u05D0"},
        {u"\u05D0\u05D1 abc", true, "abc \u05D1\u05D0"},
        {u"abc \u05D0\u05D1.", true, ".\u05D1\u05D0 abc"},
        // Arabic letters make the digits after them Arabic numbers.
        {u"\u0627 12", false, "12 \u0627"},
        // Trailing blanks stay at the paragraph's end.
        {u"\u05D0 ", false, "\u05D0 "},
        {u"", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Visual(c.text, c.rtl), c.shown) << utf8FromUtf16(c.text);
}

TEST(Bidi, MostTextNeedsNoReordering) {
    EXPECT_FALSE(
        mayNeedBidi(u"Latin, \u00E9t\u00E9, \u0394\u03B5\u03BB\u03C4\u03B1, \u2014 \u201Cq\u201D"));
    EXPECT_TRUE(mayNeedBidi(u"a \u05D0"));
    EXPECT_TRUE(mayNeedBidi(u"\u0627"));
    EXPECT_TRUE(mayNeedBidi(u"x\u200Fy")); // a right-to-left mark
}
