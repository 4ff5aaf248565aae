#pragma once

namespace search {

class SqliteDb;

// The ranking function's SQL name: qp_rank(words, title weight, body weight)
// gives bm25 scores, lower is better, as FTS5's own bm25 does.
inline constexpr const char* RankFunction = "qp_rank";

// Makes qp_rank known to a connection. FTS5's bm25 reads word positions,
// which an index without them cannot give; this one counts a word once per
// column it occurs in.
void registerRanking(const SqliteDb& db);

} // namespace search
