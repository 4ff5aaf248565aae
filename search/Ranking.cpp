/*
 * Scores the rows an FTS5 query matches, counting a phrase once per column. registerRanking ties
 * the function to the page lengths and the weights, and FTS5 then calls rank for each row it has
 * to score. The rarities come from RankWeights when these fit the query; otherwise the first row
 * works them out through queryStats and leaves them with FTS5 for the rows that follow.
 */
#include "search/Ranking.h"

#include "search/Sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace search {

namespace {

// bm25's usual constants.
constexpr double K1 = 1.2, B = 0.75;

// How rare each phrase of a query is, worked out once per query.
struct QueryStats {
    std::vector<double> idf;
};

// xQueryPhrase calls this once per row that has the phrase, so the count is of pages, not of
// occurrences.
int countRow(const Fts5ExtensionApi*, Fts5Context*, void* rows) {
    ++*static_cast<sqlite3_int64*>(rows);
    return SQLITE_OK;
}

struct RankInput {
    const PageLengths* lengths;
    const RankWeights* weights;
};

int queryStats(const Fts5ExtensionApi* api, Fts5Context* fts, double pages, QueryStats& stats) {
    for (int p = 0; p < api->xPhraseCount(fts); ++p) {
        sqlite3_int64 hits = 0;
        if (int rc = api->xQueryPhrase(fts, p, &hits, countRow); rc != SQLITE_OK) return rc;
        stats.idf.push_back(rarityOf(pages, double(hits)));
    }
    return SQLITE_OK;
}

void rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int argc,
          sqlite3_value** argv) {
    const auto& input = *static_cast<const RankInput*>(api->xUserData(fts));
    const PageLengths& lengths = *input.lengths;
    // The number of rarities is all that is compared, so they must be set for the very query being
    // run and in the order of its phrases.
    const bool whole = input.weights->rarity.size() == std::size_t(api->xPhraseCount(fts));
    const double average = whole ? input.weights->averageLength : lengths.average();
    auto* stats = static_cast<QueryStats*>(api->xGetAuxdata(fts, 0));
    if (whole) {
        // The rarities of the whole index, for every row alike.
    } else if (!stats) {
        auto owned = std::make_unique<QueryStats>();
        int rc = queryStats(api, fts, double(lengths.pages), *owned);
        if (rc == SQLITE_OK) {
            stats = owned.get();
            // FTS5 owns the statistics from here and deletes them even when it cannot keep them;
            // `stats` is not used after such a failure, as the next check returns.
            rc = api->xSetAuxdata(fts, owned.release(),
                                  [](void* p) { delete static_cast<QueryStats*>(p); });
        }
        if (rc != SQLITE_OK) return sqlite3_result_error_code(result, rc);
    }
    const auto row = static_cast<std::size_t>(api->xRowid(fts));
    const double length = row < lengths.byRow.size() ? lengths.byRow[row] : average;
    // `average` is at least 1, so the division is defined. On a page twice the average length the
    // norm is 1.2 * (0.25 + 1.5) = 2.1, and a phrase in the body counts 2.2 / 3.1, about 0.71.
    const double norm = K1 * (1 - B + B * length / average);
    const std::vector<double>& idf = whole ? input.weights->rarity : stats->idf;
    // The body is the last column, with or without a column for headings before it.
    const int body = api->xColumnCount(fts) - 1;
    const auto weight = [&](int column) {
        return column < argc ? sqlite3_value_double(argv[column]) : 1.0;
    };
    double score = 0;
    for (int p = 0; p < static_cast<int>(idf.size()); ++p) {
        double weighted = 0; // the phrase once per column
        Fts5PhraseIter it;
        int column = -1;
        if (int rc = api->xPhraseFirstColumn(fts, p, &it, &column); rc != SQLITE_OK)
            return sqlite3_result_error_code(result, rc);
        // A negative column ends the walk, also at once when this row lacks the phrase.
        for (; column >= 0; api->xPhraseNextColumn(fts, &it, &column))
            weighted += column == body ? weight(column) * (K1 + 1) / (1 + norm) : weight(column);
        score += idf[p] * weighted;
    }
    sqlite3_result_double(result, -score);
}

} // namespace

double rarityOf(double pages, double hits) {
    // As bm25 in FTS5: a word on more than half the pages still counts a
    // little.
    const double idf = std::log((pages - hits + 0.5) / (hits + 0.5));
    // On 10 of 100 pages a phrase gets ln(90.5 / 10.5), about 2.15; on 60 of 100 the logarithm is
    // negative and the floor applies.
    return idf > 1e-6 ? idf : 1e-6;
}

// Clearing first keeps a replaced row from being counted twice. `length` must not be 0, which
// marks a row without a page and which clear would not count back.
void PageLengths::set(std::int64_t row, std::uint32_t length) {
    const auto r = static_cast<std::size_t>(row);
    if (r >= byRow.size()) byRow.resize(r + 1, 0);
    clear(row);
    byRow[r] = length;
    total += length;
    ++pages;
}

void PageLengths::clear(std::int64_t row) {
    const auto r = static_cast<std::size_t>(row);
    if (r >= byRow.size() || byRow[r] == 0) return;
    total -= byRow[r];
    byRow[r] = 0;
    --pages;
}

void registerRanking(const SqliteDb& db, const PageLengths& lengths, const RankWeights& weights) {
    fts5_api* api = db.fts5();
    auto input = std::make_unique<RankInput>(RankInput{&lengths, &weights});
    // FTS5 deletes the input when the connection closes.
    db.check(api->xCreateFunction(api, RankFunction, input.release(), rank,
                                  [](void* p) { delete static_cast<RankInput*>(p); }),
             "adding the ranking");
}

} // namespace search
