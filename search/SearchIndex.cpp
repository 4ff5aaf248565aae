#include "search/SearchIndex.h"

#include "platform/TextCase.h"
#include "search/PageAccess.h"
#include "search/PageSource.h"
#include "search/Ranking.h"
#include "search/SearchError.h"
#include "search/SearchQuery.h"
#include "store/WebDirectory.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

namespace search {

namespace {

// "QPSX": tells our index from any other SQLite database.
constexpr std::int64_t ApplicationId = 0x51505358;
constexpr std::int64_t FormatVersion = 1;

// Case and accents do not count: "Élan" finds "elan".
constexpr const char* TokenizerName = "unicode61";
constexpr const char* TokenizerArgs[] = {"remove_diacritics", "2"};
#define QP_TOKENIZE "tokenize = 'unicode61 remove_diacritics 2'"

// Tokens of snippet text that a reader sees around each match.
constexpr int SnippetTokens = 14;
constexpr char MatchStart = '\x02', MatchEnd = '\x03';

int collectToken(void* context, int, const char* token, int length, int, int) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(token,
                                                                  static_cast<std::size_t>(length));
    return SQLITE_OK;
}

// Splits the snippet text at the match marks.
std::vector<std::string> snippetParts(const std::string& marked) {
    std::vector<std::string> parts(1);
    for (char c : marked) {
        if (c == MatchStart || c == MatchEnd) {
            if ((c == MatchStart) == (parts.size() % 2 == 1)) parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    if (parts.size() % 2 == 0 && parts.back().empty()) parts.pop_back();
    return parts;
}

} // namespace

SearchIndex::SearchIndex(Kind kind) : kind_(kind) {
    db_.exec(("PRAGMA application_id = " + std::to_string(ApplicationId) +
              "; PRAGMA user_version = " + std::to_string(FormatVersion) + ";")
                 .c_str());
    db_.exec("CREATE TABLE page(id INTEGER PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL);");
    if (kind == Kind::Compact) {
        db_.exec("CREATE VIRTUAL TABLE words USING fts5(title, body, content = '', "
                 "detail = column, " QP_TOKENIZE ");");
    } else {
        db_.exec("CREATE INDEX page_name ON page(name);"
                 "CREATE VIRTUAL TABLE words USING fts5(title, body, detail = column, " QP_TOKENIZE
                 ");");
    }
    registerRanking(db_);
}

SearchIndex::SearchIndex(FromImage, SqliteDb db) : db_(std::move(db)) {
    registerRanking(db_);
}

SearchIndex SearchIndex::fromImage(std::span<const std::uint8_t> image) {
    static constexpr std::string_view Magic("SQLite format 3\0", 16);
    if (image.size() < Magic.size() ||
        !std::equal(Magic.begin(), Magic.end(), reinterpret_cast<const char*>(image.data())))
        throw EIndexUnreadable("it is no database");
    try {
        SqliteDb db = SqliteDb::fromImage(image);
        SqliteStatement id(db, "PRAGMA application_id");
        if (!id.step() || id.integer(0) != ApplicationId)
            throw EIndexUnreadable("it is no index of this program");
        SqliteStatement version(db, "PRAGMA user_version");
        if (!version.step() || version.integer(0) != FormatVersion)
            throw EIndexUnreadable("it was made by another version of this program");
        SqliteStatement schema(db, "SELECT sql FROM sqlite_schema WHERE name = 'words'");
        if (!schema.step() || schema.text(0).find("fts5(") == std::string::npos)
            throw EIndexUnreadable("its word table is missing");
        SqliteStatement pages(db, "SELECT count(*) FROM page");
        pages.step();
        return SearchIndex(FromImage{}, std::move(db));
    } catch (const EIndexUnreadable&) {
        throw;
    } catch (const ESearchError& e) {
        throw EIndexUnreadable(e.what());
    }
}

void SearchIndex::add(const std::string& name, const PageText& text) {
    if (kind_ == Kind::Updatable) remove(name);
    if (!inTransaction_) {
        db_.exec("BEGIN");
        inTransaction_ = true;
    }
    SqliteStatement page(db_, "INSERT INTO page(name, title) VALUES(?1, ?2)");
    page.bind(1, name).bind(2, text.title).run();
    SqliteStatement words(db_, "INSERT INTO words(rowid, title, body) VALUES(?1, ?2, ?3)");
    words.bind(1, static_cast<std::int64_t>(sqlite3_last_insert_rowid(db_.handle())))
        .bind(2, text.title)
        .bind(3, text.body)
        .run();
}

void SearchIndex::remove(const std::string& name) {
    if (kind_ != Kind::Updatable) throw ESearchError("Pages cannot be removed from this index.");
    SqliteStatement find(db_, "SELECT id FROM page WHERE name = ?1");
    find.bind(1, name);
    while (find.step()) {
        const std::int64_t id = find.integer(0);
        SqliteStatement(db_, "DELETE FROM words WHERE rowid = ?1").bind(1, id).run();
        SqliteStatement(db_, "DELETE FROM page WHERE id = ?1").bind(1, id).run();
    }
}

std::size_t SearchIndex::pageCount() {
    SqliteStatement count(db_, "SELECT count(*) FROM page");
    count.step();
    return static_cast<std::size_t>(count.integer(0));
}

void SearchIndex::commit() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    db_.exec("COMMIT");
}

std::vector<std::uint8_t> SearchIndex::image() {
    commit();
    // One merged segment and no free pages: the smallest image, and the
    // fastest to query.
    db_.exec("INSERT INTO words(words) VALUES('optimize'); VACUUM;");
    return db_.image();
}

std::vector<std::string> SearchIndex::tokens(std::string_view text) const {
    fts5_api* api = db_.fts5();
    void* context = nullptr;
    fts5_tokenizer tokenizer{};
    db_.check(api->xFindTokenizer(api, TokenizerName, &context, &tokenizer), "finding a tokenizer");
    Fts5Tokenizer* instance = nullptr;
    db_.check(tokenizer.xCreate(context, const_cast<const char**>(TokenizerArgs), 2, &instance),
              "making a tokenizer");
    std::vector<std::string> result;
    const int rc = tokenizer.xTokenize(instance, &result, FTS5_TOKENIZE_QUERY, text.data(),
                                       static_cast<int>(text.size()), collectToken);
    tokenizer.xDelete(instance);
    db_.check(rc, "splitting words");
    return result;
}

void SearchIndex::createHitsTable() {
    if (hitsTable_) return;
    // The few pages a search looks at closely, with their text and word
    // positions: phrases are checked and snippets cut here.
    db_.exec("CREATE VIRTUAL TABLE temp.hits USING fts5(title, body, " QP_TOKENIZE ");");
    hitsTable_ = true;
}

std::vector<SearchHit> SearchIndex::search(std::string_view text, std::size_t limit,
                                           PageSource& pages, PageAccess* access) {
    commit();
    const SearchQuery query = SearchQuery::parse(text);
    const auto split = [this](std::string_view t) { return tokens(t); };
    const std::string exact = query.expression(split);
    if (exact.empty()) throw ESearchError("The search has no word to look for.");
    const std::string loose = query.looseExpression(split);
    createHitsTable();

    // Pages that match every word match the query unless a phrase asks for
    // the words in order: then more of them are looked at to fill the list.
    const bool ordered = std::any_of(query.terms().begin(), query.terms().end(),
                                     [&](const QueryTerm& t) { return tokens(t.text).size() > 1; });
    const std::size_t batch = ordered ? std::max<std::size_t>(limit * 4, 64) : limit;

    struct Candidate {
        std::int64_t id;
        std::string name, title, shown;
    };
    std::vector<SearchHit> hits;
    std::set<std::string> listed; // upper case
    SqliteStatement ranked(
        db_, "SELECT rowid FROM words WHERE words MATCH ?1 ORDER BY qp_rank(words, 10.0, 1.0) "
             "LIMIT ?2 OFFSET ?3");
    SqliteStatement pageOf(db_, "SELECT name, title FROM page WHERE id = ?1");
    SqliteStatement keep(db_, "INSERT INTO temp.hits(rowid, title, body) VALUES(?1, ?2, ?3)");
    SqliteStatement check(db_, "SELECT rowid, snippet(hits, 1, char(2), char(3), '…', 14) "
                               "FROM temp.hits WHERE hits MATCH ?1");
    SqliteStatement titleOf(db_, "SELECT title FROM page WHERE name = ?1 COLLATE NOCASE");

    for (std::int64_t offset = 0; hits.size() < limit;) {
        std::vector<std::int64_t> ids;
        ranked.bind(1, loose).bind(2, static_cast<std::int64_t>(batch)).bind(3, offset);
        while (ranked.step()) ids.push_back(ranked.integer(0));
        ranked.reset();
        offset += static_cast<std::int64_t>(ids.size());

        std::vector<Candidate> candidates;
        for (std::int64_t id : ids) {
            pageOf.bind(1, id);
            if (!pageOf.step()) {
                pageOf.reset();
                continue;
            }
            Candidate c{id, pageOf.text(0), pageOf.text(1), {}};
            pageOf.reset();
            auto shown = access ? access->shownAs(c.name) : std::optional(c.name);
            if (!shown || listed.contains(platform::asciiUpper(*shown))) continue;
            const auto html = pages.html(c.name);
            if (!html) continue;
            const PageText page = extractPageText(*html);
            keep.bind(1, id).bind(2, page.title).bind(3, page.body).run();
            c.shown = std::move(*shown);
            candidates.push_back(std::move(c));
        }

        std::map<std::int64_t, std::string> snippets;
        check.bind(1, exact);
        while (check.step()) snippets.emplace(check.integer(0), check.text(1));
        check.reset();
        db_.exec("DELETE FROM temp.hits");

        for (Candidate& c : candidates) {
            auto found = snippets.find(c.id);
            if (found == snippets.end() || hits.size() == limit) continue;
            if (!listed.insert(platform::asciiUpper(c.shown)).second) continue;
            if (c.shown == c.name) {
                hits.push_back({c.name, c.title, snippetParts(found->second)});
            } else {
                // Nothing of the protected page itself is shown.
                titleOf.bind(1, c.shown);
                std::string title = titleOf.step() ? titleOf.text(0) : std::string();
                titleOf.reset();
                hits.push_back({c.shown, title, {}});
            }
        }
        if (ids.size() < batch) break;
    }
    return hits;
}

} // namespace search
