#pragma once

#include <cstdint>
#include <vector>

namespace search {

class SqliteDb;

// The ranking function's SQL name: qp_rank(words, title weight, body weight)
// gives bm25 scores, lower is better, as FTS5's own bm25 does.
inline constexpr const char* RankFunction = "qp_rank";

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
