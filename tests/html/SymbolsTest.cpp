#include "html/Attributes.h"
#include "html/ColourFromText.h"
#include "html/HtmlSymbols.h"

#include <gtest/gtest.h>

using namespace html;

TEST(ColourFromText, Conversions) {
    struct Case {
        const char* text;
        bool ok;
        platform::Colour colour;
    } cases[] = {
        {"#ff0000", true, 0x0000FF},
        {"FF0000", true, 0x0000FF},
        {"red", true, 0x0000FF},
        {"Red", true, 0x0000FF},
        {"#0000FF", true, 0xFF0000},
        {"blue", true, 0xFF0000},
        {"Fuchsia", true, 0xFF00FF},
        {"#123456", true, 0x563412},
        {"12#3456", true, 0x563412},
        {"#GG0000", false, 0},
        {"", false, 0},
        {"#", false, 0},
        {"reddish", false, 0},
        {"00000000FF00", true, 0xFF0000},
        {"  red", false, 0},
        {"#fff", true, 0xFF0F00},
    };
    for (const auto& c : cases) {
        platform::Colour got = 0x7777;
        EXPECT_EQ(ColourFromText(c.text, got), c.ok) << c.text;
        EXPECT_EQ(got, c.ok ? c.colour : 0x7777) << c.text;
    }
}

TEST(ColourFromText, LongTextIsCutBeforeConversion) {
    platform::Colour got = 0;
    // Cut to "#0000FF00A": the hex number 0xFF00A, whose low three bytes are
    // taken as RRGGBB.
    ASSERT_TRUE(ColourFromText("#0000FF00AABB", got));
    EXPECT_EQ(got, 0x0AF00F);
    // A name is recognised only within the first ten characters.
    EXPECT_FALSE(ColourFromText("whitesmoke", got));
}

TEST(Symbols, TableLookups) {
    EXPECT_EQ(FindTag("BLOCKQUOTE")->Start, syBlockQuote);
    EXPECT_EQ(FindTag("LI")->End, std::nullopt);
    EXPECT_EQ(FindTag("li"), nullptr); // callers upper-case first
    EXPECT_EQ(FindAttribute("VALUE"), syValue);
    EXPECT_EQ(FindAttribute("TEXT"), syText);
    EXPECT_EQ(FindAttribute("SELECTED"), sySelected);
    EXPECT_EQ(FindAttribute("CLASS"), syUnknownAttr);
    EXPECT_EQ(FindEntity("Auml"), 0xC4);
    EXPECT_EQ(FindEntity("auml"), 0xE4);
    EXPECT_EQ(FindEntity(""), std::nullopt);
    // Rows 8 to 71 stand for 0xC0 to 0xFF in order.
    for (int k = 8; k <= 71; ++k) EXPECT_EQ(EntityTable[k - 1].Code, k + 184);
    for (int k = 1; k <= 41; ++k) EXPECT_TRUE(TagTable[k - 1].End.has_value()) << k;
    for (int k = 42; k <= 54; ++k) EXPECT_FALSE(TagTable[k - 1].End.has_value()) << k;
}

TEST(Attributes, FindReturnsFirst) {
    TAttributeList list;
    list.Add({syValue, 1, "one"});
    list.Add({syValue, 2, "two"});
    ASSERT_NE(list.Find(syValue), nullptr);
    EXPECT_EQ(list.Find(syValue)->Name, "one");
    EXPECT_EQ(list.Find(syHref), nullptr);
}
