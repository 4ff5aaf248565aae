#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace search {

// What a reader typed into the search field: words, "exact phrases" and
// prefixes (a word or phrase followed by "*"). Every term must occur.
struct QueryTerm {
    std::string text; // UTF-8, without quotes or stars
    bool phrase = false;
    bool prefix = false;

    bool operator==(const QueryTerm&) const = default;
};

class SearchQuery {
public:
    // Never fails: an unclosed quote runs to the end of the text.
    static SearchQuery parse(std::string_view text);

    const std::vector<QueryTerm>& terms() const { return terms_; }

    // Splits a text into index tokens (lower case, accents removed).
    using Tokenizer = std::function<std::vector<std::string>(std::string_view)>;

    // The full-text expression an index without word positions can answer:
    // every token of every term on its own, each a quoted string, so
    // nothing the reader types is read as an operator. It finds every page
    // the query means, and some more, which the caller checks on their text.
    std::string matchExpression(const Tokenizer& tokens) const;
    // The phrases of that expression, each an expression of its own, in the
    // order the full-text engine numbers them.
    std::vector<std::string> phrases(const Tokenizer& tokens) const;

private:
    std::vector<QueryTerm> terms_;
};

} // namespace search
