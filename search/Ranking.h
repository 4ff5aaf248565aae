#pragma once

#include <cstdint>
#include <vector>

namespace search {

class SqliteDb;

// The ranking function's SQL name: qp_rank(words, weight of each column)
// gives scores, lower is better, as FTS5's own bm25 does. For each phrase of
// the query, weighed by its rarity (bm25's idf), a column before the last
// adds its weight when it holds the phrase, and the last one (the body) its
// weight times bm25's share for a word present (2.2 at most, 1 on a page of
// average length, less on longer ones). So a phrase in the title (8) counts
// far more than one in a heading (3), which counts more than one anywhere
// in the text, however short the page: a page with the query in its
// headings comes before pages that merely mention it.
inline constexpr const char* RankFunction = "qp_rank";
inline constexpr const char* RankWeightsSql = "8.0, 3.0, 1.0"; // title, headings, body
// Indexes made before headings had their own column: title, body.
inline constexpr const char* RankWeightsWithoutHeadingsSql = "8.0, 1.0";

// How long each page is (its title and body in bytes), by row id: the
// ranking reads this from memory instead of looking up every matching row
// in the index.
struct PageLengths {
    std::vector<std::uint32_t> byRow;
    std::size_t pages = 0;
    double total = 0;

    void set(std::int64_t row, std::uint32_t length);
    void clear(std::int64_t row);
    double average() const { return pages ? std::max(1.0, total / double(pages)) : 1.0; }
};

// What a query's ranking knows of the whole index, which may span several
// databases: set before each query from all of them, so that every part
// ranks its pages as one index would. With no rarities for the query's
// phrases, a database ranks by its own pages alone.
struct RankWeights {
    double averageLength = 1;
    std::vector<double> rarity; // bm25's idf, by phrase of the query
};

// bm25's idf of a phrase found on `hits` of `pages` pages.
double rarityOf(double pages, double hits);

// Makes qp_rank known to a connection. FTS5's bm25 reads word positions,
// which an index without them cannot give; this one counts a word once per
// column it occurs in. `lengths` and `weights` must outlive the connection.
void registerRanking(const SqliteDb& db, const PageLengths& lengths, const RankWeights& weights);

} // namespace search
