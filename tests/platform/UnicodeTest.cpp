/*
 * Checks, by a table of inputs and expected outputs, that text made printable shows control
 * characters and stray bytes as escapes and keeps other valid UTF-8 as it is.
 */
#include "platform/Unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(Printable, EscapesControlsAndBytesThatAreNoUtf8) {
    // Some literals are split after a hex escape because the escape takes in each hex digit that
    // follows: unsplit, the 1 of "1m" would become part of the byte before it.
    const std::pair<std::string, std::string> cases[] = {
        {"plain \\ text\tend", "plain \\ text\\x09end"},
        {"\x1b[31m\x07\x7f", "\\x1B[31m\\x07\\x7F"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"}, // UTF-8 kept
        {"\xc2\x9b"
         "1m \xc2\x85",
         "\\u009B1m \\u0085"}, // C1 controls in UTF-8
        {"\x9b"
         "1m \xc9t\xc3",
         "\\x9B1m \\xC9t\\xC3"},                                 // no UTF-8: bytes alone
        {"\xc0\xaf \xed\xa0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"}, // overlong, surrogate
        {std::string("a\0b", 3), "a\\x00b"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(platform::printable(text), shown) << text;
}
