#include "search/SearchIndex.h"

#include "platform/TextCase.h"
#include "search/PageAccess.h"
#include "search/PageSource.h"
#include "search/Ranking.h"
#include "search/SearchError.h"
#include "search/SearchQuery.h"
#include "search/Snippet.h"
#include "search/Tokenizer.h"
#include "store/WebDirectory.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace search {

namespace {

// "QPSX": tells our index from any other SQLite database.
constexpr std::int64_t ApplicationId = 0x51505358;
// 2: a compact index holds each page's distinct words, split beforehand.
constexpr std::int64_t FormatVersion = 2;

// Words of snippet text that a reader sees around the matches.
constexpr std::size_t SnippetWords = 14;

// More pages than this in one index is no index of ours.
constexpr std::int64_t MaxPages = 10'000'000;

std::uint32_t lengthOf(const PageText& text) {
    // One more than the text, so that an empty page still counts.
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(text.title.size() + text.body.size(), UINT32_MAX - 1) + 1);
}

} // namespace

SearchIndex::SearchIndex(Kind kind) : kind_(kind) {
    registerSplitWords(db_);
    db_.exec(("PRAGMA application_id = " + std::to_string(ApplicationId) +
              "; PRAGMA user_version = " + std::to_string(FormatVersion) + ";")
                 .c_str());
    db_.exec("CREATE TABLE page(id INTEGER PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL, "
             "length INTEGER NOT NULL);");
    // The page table keeps each page's length, so the index needs no sizes
    // of its own.
    if (kind == Kind::Compact) {
        // Built once and merged at the end: no merging on the way.
        db_.exec((std::string("CREATE VIRTUAL TABLE words USING fts5(title, body, content = '', "
                              "detail = column, columnsize = 0, ") +
                  SplitWordsDeclaration +
                  ");"
                  "INSERT INTO words(words, rank) VALUES('automerge', 0);")
                     .c_str());
    } else {
        db_.exec((std::string("CREATE INDEX page_name ON page(name);"
                              "CREATE VIRTUAL TABLE words USING fts5(title, body, detail = column, "
                              "columnsize = 0, ") +
                  Tokenizer::Declaration + ");")
                     .c_str());
    }
    // Words wait in memory until 16 MB of them are there, instead of 1 MB:
    // a web of 50 MB then makes a few large segments rather than many small
    // ones to merge, which halves the time of indexing it.
    db_.exec("INSERT INTO words(words, rank) VALUES('hashsize', 16777216);");
    registerRanking(db_, *lengths_);
}

SearchIndex::SearchIndex(FromImage, SqliteDb db) : db_(std::move(db)) {
    registerSplitWords(db_);
    SqliteStatement rows(db_, "SELECT id, length FROM page");
    while (rows.step()) {
        const std::int64_t id = rows.integer(0), length = rows.integer(1);
        if (id < 1 || id > MaxPages || length < 1 || length > UINT32_MAX)
            throw EIndexUnreadable("its page table is damaged");
        lengths_->set(id, static_cast<std::uint32_t>(length));
    }
    registerRanking(db_, *lengths_);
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
        return SearchIndex(FromImage{}, std::move(db));
    } catch (const EIndexUnreadable&) {
        throw;
    } catch (const ESearchError& e) {
        throw EIndexUnreadable(e.what());
    }
}

SearchIndex::Prepared SearchIndex::prepare(const PageText& text, const Tokenizer& tokenizer) {
    return {text.title, tokenizer.distinctWords(text.title), tokenizer.distinctWords(text.body),
            lengthOf(text)};
}

void SearchIndex::add(const std::string& name, const PageText& text) {
    if (kind_ == Kind::Compact) return add(name, prepare(text, Tokenizer(db_)));
    remove(name);
    insert(name, text.title, text.title, text.body, lengthOf(text));
}

void SearchIndex::add(const std::string& name, const Prepared& page) {
    if (kind_ != Kind::Compact) throw ESearchError("Words split beforehand go to a compact index.");
    insert(name, page.title, page.titleWords, page.bodyWords, page.length);
}

void SearchIndex::insert(const std::string& name, const std::string& title,
                         const std::string& titleWords, const std::string& bodyWords,
                         std::uint32_t length) {
    if (!inTransaction_) {
        db_.exec("BEGIN");
        inTransaction_ = true;
    }
    SqliteStatement page(db_, "INSERT INTO page(name, title, length) VALUES(?1, ?2, ?3)");
    page.bind(1, name).bind(2, title).bind(3, std::int64_t{length}).run();
    const std::int64_t id = sqlite3_last_insert_rowid(db_.handle());
    SqliteStatement words(db_, "INSERT INTO words(rowid, title, body) VALUES(?1, ?2, ?3)");
    words.bind(1, id).bind(2, titleWords).bind(3, bodyWords).run();
    lengths_->set(id, length);
}

void SearchIndex::remove(const std::string& name) {
    if (kind_ != Kind::Updatable) throw ESearchError("Pages cannot be removed from this index.");
    SqliteStatement find(db_, "SELECT id FROM page WHERE name = ?1");
    find.bind(1, name);
    while (find.step()) {
        const std::int64_t id = find.integer(0);
        SqliteStatement(db_, "DELETE FROM words WHERE rowid = ?1").bind(1, id).run();
        SqliteStatement(db_, "DELETE FROM page WHERE id = ?1").bind(1, id).run();
        lengths_->clear(id);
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
    return Tokenizer(db_).words(text);
}

std::vector<std::int64_t> SearchIndex::ranked(const std::string& expression, std::size_t count,
                                              std::int64_t offset) {
    SqliteStatement st(db_, "SELECT rowid FROM words WHERE words MATCH ?1 "
                            "ORDER BY qp_rank(words, 10.0, 1.0) LIMIT ?2 OFFSET ?3");
    st.bind(1, expression).bind(2, static_cast<std::int64_t>(count)).bind(3, offset);
    std::vector<std::int64_t> ids;
    while (st.step()) ids.push_back(st.integer(0));
    return ids;
}

std::vector<SearchHit> SearchIndex::search(std::string_view text, std::size_t limit,
                                           PageSource& pages, PageAccess* access) {
    commit();
    const Tokenizer tokenizer(db_);
    const auto words = [&](std::string_view t) { return tokenizer.words(t); };
    const SearchQuery query = SearchQuery::parse(text);
    std::vector<Sequence> terms;
    for (const QueryTerm& term : query.terms())
        if (auto t = words(term.text); !t.empty()) terms.push_back({std::move(t), term.prefix});
    if (terms.empty()) throw ESearchError("The search has no word to look for.");
    const std::string expression = query.matchExpression(words);

    // The index knows which words a page has, not where: when a term has
    // several words, fewer of the pages it offers match, so more are asked.
    const bool ordered = std::any_of(terms.begin(), terms.end(),
                                     [](const Sequence& s) { return s.tokens.size() > 1; });
    const std::size_t batch = ordered ? std::max<std::size_t>(limit * 4, 64) : limit;

    std::vector<SearchHit> hits;
    std::set<std::string> listed; // upper case
    SqliteStatement pageOf(db_, "SELECT name, title FROM page WHERE id = ?1");
    SqliteStatement titleOf(db_, "SELECT title FROM page WHERE name = ?1 COLLATE NOCASE");
    for (std::int64_t offset = 0; hits.size() < limit;) {
        const std::vector<std::int64_t> ids = ranked(expression, batch, offset);
        offset += static_cast<std::int64_t>(ids.size());
        for (std::int64_t id : ids) {
            if (hits.size() == limit) break;
            pageOf.bind(1, id);
            if (!pageOf.step()) {
                pageOf.reset();
                continue;
            }
            const std::string name = pageOf.text(0), title = pageOf.text(1);
            pageOf.reset();
            const auto shown = access ? access->shownAs(name) : std::optional(name);
            if (!shown || listed.contains(platform::asciiUpper(*shown))) continue;
            // The page as it is now: every term must stand in it, in order.
            const auto html = pages.html(name);
            if (!html) continue;
            const PageText page = extractPageText(*html);
            const auto titleWords = tokenizer.tokens(page.title);
            const auto bodyWords = tokenizer.tokens(page.body);
            if (!std::all_of(terms.begin(), terms.end(), [&](const Sequence& s) {
                    return s.within(titleWords) || s.within(bodyWords);
                }))
                continue;
            listed.insert(platform::asciiUpper(*shown));
            if (*shown == name) {
                hits.push_back(
                    {name, title, cutSnippet(page.body, bodyWords, terms, SnippetWords)});
            } else {
                // Nothing of the protected page itself is shown.
                titleOf.bind(1, *shown);
                std::string shownTitle = titleOf.step() ? titleOf.text(0) : std::string();
                titleOf.reset();
                hits.push_back({*shown, shownTitle, {}});
            }
        }
        if (ids.size() < batch) break;
    }
    return hits;
}

} // namespace search
