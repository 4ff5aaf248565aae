#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Folding {
    const char* name;
    std::string text, ascii, ansi;
};

// Windows-1252 bytes: é 0xE9, É 0xC9, š 0x9A, Š 0x8A, œ 0x9C, Œ 0x8C, ž 0x9E,
// Ž 0x8E, ÿ 0xFF, Ÿ 0x9F; ß 0xDF, µ 0xB5 and ÷ 0xF7 have no capital.
const Folding Cases[] = {
    {"ascii", "Index.htm", "INDEX.HTM", "INDEX.HTM"},
    {"accents", "caf\xE9", "CAF\xE9", "CAF\xC9"},
    {"typographic letters", "\x9A\x9C\x9E\xFF", "\x9A\x9C\x9E\xFF", "\x8A\x8C\x8E\x9F"},
    {"no capital", "\xDF\xB5\xF7", "\xDF\xB5\xF7", "\xDF\xB5\xF7"},
    {"capitals and signs", "\xC9\x8A[@`{", "\xC9\x8A[@`{", "\xC9\x8A[@`{"},
};

TEST(TextCase, FoldsAsciiOrWindows1252Letters) {
    for (const auto& c : Cases) {
        EXPECT_EQ(platform::asciiUpper(c.text), c.ascii) << c.name;
        EXPECT_EQ(platform::ansiUpper(c.text), c.ansi) << c.name;
    }
    EXPECT_EQ(platform::asciiLower("CAF\xC9 Z@"), "caf\xC9 z@");
    EXPECT_TRUE(platform::asciiEqualNoCase("Pics\\Logo.GIF", "PICS\\logo.gif"));
    EXPECT_FALSE(platform::asciiEqualNoCase("caf\xE9", "CAF\xC9"));
    EXPECT_FALSE(platform::asciiEqualNoCase("a", "ab"));
}

} // namespace
