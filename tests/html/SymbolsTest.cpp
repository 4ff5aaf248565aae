/*
 * Checks the fixed tables of tags, attributes and entities and the colour conversion through their
 * lookup functions, along with the search order of TAttributeList. The tests share no changing
 * state, so their order does not matter.
 */
#include "html/Attributes.h"
#include "html/ColourFromText.h"
#include "html/Entities.h"
#include "html/HtmlSymbols.h"

#include <gtest/gtest.h>

using namespace html;

// Hex digits are read as one number whose low three bytes are red, green and blue, and the result
// holds blue highest: #123456 gives 0x563412. So #fff is 0x000FFF, with red 0, green 0x0F and blue
// 0xFF. The twelve-digit case is cut to ten characters, which leaves 0xFF, pure blue.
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
        // A text that cannot be converted must leave the caller's colour as it was; 0x7777 is none
        // of the expected colours.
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
    // syText is also what the scanner reports for a run of text, so its meaning depends on where
    // it is read.
    EXPECT_EQ(FindAttribute("TEXT"), syText);
    EXPECT_EQ(FindAttribute("SELECTED"), sySelected);
    EXPECT_EQ(FindAttribute("CLASS"), syUnknownAttr);
    // Rows 1 to 41 have an end symbol and rows 42 to 54 have none, so a new row must go into its
    // own group.
    for (int k = 1; k <= 41; ++k) EXPECT_TRUE(TagTable[k - 1].End.has_value()) << k;
    for (int k = 42; k <= 54; ++k) EXPECT_FALSE(TagTable[k - 1].End.has_value()) << k;
}

TEST(Symbols, Entities) {
    struct Case {
        std::string_view name;
        std::optional<char32_t> code;
    } cases[] = {
        {"Auml", 0xC4},          {"auml", 0xE4},     {"AUML", std::nullopt}, {"", std::nullopt},
        {"amp", 0x26},           {"nbsp", 0xA0},     {"yuml", 0xFF},         {"times", 0xD7},
        {"divide", 0xF7},        {"para", 0xB6},     {"sect", 0xA7},         {"raquo", 0xBB},
        {"mdash", 0x2014},       {"hellip", 0x2026}, {"euro", 0x20AC},       {"thetasym", 0x3D1},
        {"frac14", 0xBC},        {"sup2", 0xB2},     {"apos", 0x27},         {"Omega", 0x3A9},
        {"bogus", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindEntity(c.name), c.code) << c.name;
    // The table is searched by halves.
    EXPECT_TRUE(
        std::is_sorted(std::begin(EntityTable), std::end(EntityTable),
                       [](const EntityRow& a, const EntityRow& b) { return a.Name < b.Name; }));
}

// Adding the same attribute twice is allowed; Find gives the one added first.
TEST(Attributes, FindReturnsFirst) {
    TAttributeList list;
    list.Add({syValue, 1, "one"});
    list.Add({syValue, 2, "two"});
    ASSERT_NE(list.Find(syValue), nullptr);
    EXPECT_EQ(list.Find(syValue)->Name, "one");
    EXPECT_EQ(list.Find(syHref), nullptr);
}
