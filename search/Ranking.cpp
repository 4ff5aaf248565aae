#include "search/Ranking.h"

#include "search/Sqlite.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <vector>

namespace search {

namespace {

// bm25's usual constants.
constexpr double K1 = 1.2, B = 0.75;

// What a query's scores share: how rare each phrase is and how long a page
// is on average. Worked out once per query.
struct QueryStats {
    std::vector<double> idf;
    double averageLength = 1;
};

int countRow(const Fts5ExtensionApi*, Fts5Context*, void* rows) {
    ++*static_cast<sqlite3_int64*>(rows);
    return SQLITE_OK;
}

int queryStats(const Fts5ExtensionApi* api, Fts5Context* fts, QueryStats& stats) {
    sqlite3_int64 rows = 0, tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc != SQLITE_OK) return rc;
    stats.averageLength = rows > 0 ? std::max(1.0, double(tokens) / double(rows)) : 1.0;
    for (int p = 0; p < api->xPhraseCount(fts); ++p) {
        sqlite3_int64 hits = 0;
        rc = api->xQueryPhrase(fts, p, &hits, countRow);
        if (rc != SQLITE_OK) return rc;
        // As bm25 in FTS5: a word on more than half the pages still counts a
        // little.
        const double idf = std::log((double(rows - hits) + 0.5) / (double(hits) + 0.5));
        stats.idf.push_back(idf > 1e-6 ? idf : 1e-6);
    }
    return SQLITE_OK;
}

void rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* result, int argc,
          sqlite3_value** argv) {
    auto* stats = static_cast<QueryStats*>(api->xGetAuxdata(fts, 0));
    if (!stats) {
        auto owned = std::make_unique<QueryStats>();
        int rc = queryStats(api, fts, *owned);
        if (rc == SQLITE_OK) {
            stats = owned.get();
            rc = api->xSetAuxdata(fts, owned.release(),
                                  [](void* p) { delete static_cast<QueryStats*>(p); });
        }
        if (rc != SQLITE_OK) return sqlite3_result_error_code(result, rc);
    }
    int length = 0;
    if (int rc = api->xColumnSize(fts, -1, &length); rc != SQLITE_OK)
        return sqlite3_result_error_code(result, rc);
    const double norm = K1 * (1 - B + B * double(length) / stats->averageLength);
    double score = 0;
    for (int p = 0; p < static_cast<int>(stats->idf.size()); ++p) {
        double weighted = 0; // the phrase once per column, by the column's weight
        Fts5PhraseIter it;
        int column = -1;
        if (int rc = api->xPhraseFirstColumn(fts, p, &it, &column); rc != SQLITE_OK)
            return sqlite3_result_error_code(result, rc);
        for (; column >= 0; api->xPhraseNextColumn(fts, &it, &column))
            weighted += column < argc ? sqlite3_value_double(argv[column]) : 1.0;
        if (weighted > 0) score += stats->idf[p] * weighted * (K1 + 1) / (weighted + norm);
    }
    sqlite3_result_double(result, -score);
}

} // namespace

void registerRanking(const SqliteDb& db) {
    fts5_api* api = db.fts5();
    db.check(api->xCreateFunction(api, RankFunction, nullptr, rank, nullptr), "adding the ranking");
}

} // namespace search
