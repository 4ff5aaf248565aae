#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace search {

// A word of a text as the index splits it, with where it stands (bytes).
struct Token {
    std::string text; // lower case, accents removed
    std::size_t start = 0, end = 0;
};

// Words that must stand in this order, the last perhaps only begun: one
// query term.
struct Sequence {
    std::vector<std::string> tokens;
    bool prefix = false;

    bool at(const std::vector<Token>& text, std::size_t position) const;
    bool within(const std::vector<Token>& text) const;
};

// About `width` words of `text` around its best place, where the most terms
// stand: alternating plain text and matches, as SearchHit keeps them, with
// "…" where text is left out.
std::vector<std::string> cutSnippet(std::string_view text, const std::vector<Token>& tokens,
                                    const std::vector<Sequence>& terms, std::size_t width);

} // namespace search
