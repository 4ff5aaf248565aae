/*
 * Turns what the reader typed into an FTS5 expression. parse() cuts the text into quoted and plain
 * terms and notes a trailing star as a prefix search; phrases() then splits each term into words
 * with the caller's tokenizer and quotes them one by one. The words are joined by blanks, which
 * FTS5 reads as AND; their order within a term is not expressed here.
 */
#include "search/SearchQuery.h"

namespace search {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string quoted(std::string_view text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

void append(std::string& expression, std::string term) {
    if (!expression.empty()) expression += ' ';
    expression += term;
}

} // namespace

SearchQuery SearchQuery::parse(std::string_view text) {
    SearchQuery query;
    std::size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
            continue;
        }
        QueryTerm term;
        if (text[i] == '"') {
            term.phrase = true;
            const std::size_t end = text.find('"', i + 1);
            term.text = text.substr(i + 1, end == text.npos ? text.npos : end - i - 1);
            i = end == text.npos ? text.size() : end + 1;
        } else {
            const std::size_t start = i;
            while (i < text.size() && !isBlank(text[i]) && text[i] != '"') ++i;
            term.text = text.substr(start, i - start);
        }
        // Finds the star after a closing quote, as in "red car"*. In a plain term such as win* the
        // star is still part of the text, and the next loop strips it. A lone star leaves no text
        // and is dropped.
        while (i < text.size() && text[i] == '*') {
            term.prefix = true;
            ++i;
        }
        while (!term.text.empty() && term.text.back() == '*') {
            term.prefix = true;
            term.text.pop_back();
        }
        if (!term.text.empty()) query.terms_.push_back(std::move(term));
    }
    return query;
}

// Only a term's last word takes the star: "new york"* gives "new" and "york" *.
std::vector<std::string> SearchQuery::phrases(const Tokenizer& tokens) const {
    std::vector<std::string> result;
    for (const QueryTerm& term : terms_) {
        const std::vector<std::string> words = tokens(term.text);
        for (std::size_t w = 0; w < words.size(); ++w)
            result.push_back(quoted(words[w]) + (term.prefix && w + 1 == words.size() ? " *" : ""));
    }
    return result;
}

std::string SearchQuery::matchExpression(const Tokenizer& tokens) const {
    std::string result;
    for (std::string& phrase : phrases(tokens)) append(result, std::move(phrase));
    return result;
}

} // namespace search
