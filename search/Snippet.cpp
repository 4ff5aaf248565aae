#include "search/Snippet.h"

#include <algorithm>
#include <set>

namespace search {

namespace {

constexpr std::string_view Ellipsis = "\u2026";
// Words shown before the first match, so it does not start the snippet.
constexpr std::size_t Lead = 3;

} // namespace

bool Sequence::at(const std::vector<Token>& text, std::size_t position) const {
    if (tokens.empty() || position + tokens.size() > text.size()) return false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& word = text[position + i].text;
        const bool last = i + 1 == tokens.size();
        if (last && prefix ? !word.starts_with(tokens[i]) : word != tokens[i]) return false;
    }
    return true;
}

bool Sequence::within(const std::vector<Token>& text) const {
    for (std::size_t p = 0; p < text.size(); ++p)
        if (at(text, p)) return true;
    return false;
}

std::vector<std::string> cutSnippet(std::string_view text, const std::vector<Token>& tokens,
                                    const std::vector<Sequence>& terms, std::size_t width) {
    // Which words match, and which term each match belongs to.
    std::vector<bool> marked(tokens.size());
    std::vector<std::pair<std::size_t, std::size_t>> matches; // position, term
    for (std::size_t p = 0; p < tokens.size(); ++p) {
        for (std::size_t t = 0; t < terms.size(); ++t) {
            if (!terms[t].at(tokens, p)) continue;
            matches.push_back({p, t});
            std::fill_n(marked.begin() + static_cast<std::ptrdiff_t>(p), terms[t].tokens.size(),
                        true);
        }
    }
    // The window that holds the most different terms, each whole; the
    // earliest of equals.
    std::size_t from = 0, best = 0;
    for (const auto& [position, term] : matches) {
        const std::size_t start = position > Lead ? position - Lead : 0;
        std::set<std::size_t> seen;
        for (const auto& [p, t] : matches)
            if (p >= start && p + terms[t].tokens.size() <= start + width) seen.insert(t);
        if (seen.size() > best) {
            best = seen.size();
            from = start;
        }
    }
    // A window past the end moves back, so the snippet is as full as it can be.
    if (from + width > tokens.size()) from = tokens.size() > width ? tokens.size() - width : 0;
    const std::size_t to = std::min(tokens.size(), from + width);

    std::vector<std::string> parts(1);
    if (from > 0) parts[0] = Ellipsis;
    std::size_t at = from > 0 ? tokens[from].start : 0;
    for (std::size_t i = from; i < to; ++i) {
        if (!marked[i]) continue;
        // A run of matched words is one match, with what stands between them.
        std::size_t last = i;
        while (last + 1 < to && marked[last + 1]) ++last;
        parts.back() += text.substr(at, tokens[i].start - at);
        parts.emplace_back(text.substr(tokens[i].start, tokens[last].end - tokens[i].start));
        parts.emplace_back();
        at = tokens[last].end;
        i = last;
    }
    const std::size_t end = to < tokens.size() ? tokens[to - 1].end : text.size();
    if (end > at) parts.back() += text.substr(at, end - at);
    if (to < tokens.size()) parts.back() += Ellipsis;
    if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
    return parts;
}

} // namespace search
