/*
 * Builds, opens, updates and searches a full-text index held in one or more SQLite databases, its
 * parts. New pages pass through add and insert into the `page` and `words` tables under one shared
 * row id, within a transaction that commit ends. Opened parts are checked by openPart, which also
 * loads the page lengths the ranking needs. A search has weigh set the rarities, merges the ranked
 * rows of the parts, and reads each candidate again from the PageSource before listing it. The
 * ranking functions hold references to the lengths and to the shared weights, so these must stay
 * where they are while a connection is open.
 */
#include "search/SearchIndex.h"

#include "platform/TextCase.h"
#include "search/PageAccess.h"
#include "search/PageSource.h"
#include "search/PagedIndex.h"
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
// 3: headings have a column of their own, between title and body.
constexpr std::int64_t FormatVersion = 3;
// The `words` table of such an index has two columns, so its queries need the shorter list of
// weights.
constexpr std::int64_t WithoutHeadings = 2; // still searched

// Words of snippet text that a reader sees around the matches.
constexpr std::size_t SnippetWords = 14;

// More pages than this in one index is no index of ours.
constexpr std::int64_t MaxPages = 10'000'000;

// The cap leaves room for the added one, which would otherwise wrap to 0, the mark of a row
// without a page.
std::uint32_t lengthOf(const PageText& text) {
    // One more than the text, so that an empty page still counts.
    return static_cast<std::uint32_t>(
        std::min<std::size_t>(text.title.size() + text.body.size(), UINT32_MAX - 1) + 1);
}

} // namespace

SearchIndex::SearchIndex(Kind kind, std::size_t wordBuffer) : kind_(kind) {
    parts_.push_back(newPart(kind, wordBuffer));
}

void SearchIndex::addUpdatablePart() {
    // commit works on the last part, so it has to run before another one is appended. The two
    // insert statements belong to the old part's connection and are dropped, so that the next
    // insert prepares them for the new one.
    commit();
    insertPage_.reset();
    insertWords_.reset();
    parts_.push_back(newPart(Kind::Updatable, WordBuffer));
    kind_ = Kind::Updatable;
    writableLast_ = true;
}

// Pages go to the last part: either the only one there is, or one that addUpdatablePart put behind
// the others.
SearchIndex::Part& SearchIndex::writable() {
    if (parts_.size() != 1 && !writableLast_)
        throw ESearchError("An index of several parts is searched only.");
    return parts_.back();
}

SearchIndex::Part SearchIndex::newPart(Kind kind, std::size_t wordBuffer) {
    Part part;
    SqliteDb& db = part.db;
    // The splitter must be known to the connection before the compact `words` table is created
    // with it.
    registerSplitWords(db);
    db.exec(("PRAGMA application_id = " + std::to_string(ApplicationId) +
             "; PRAGMA user_version = " + std::to_string(FormatVersion) + ";")
                .c_str());
    db.exec("CREATE TABLE page(id INTEGER PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL, "
            "length INTEGER NOT NULL);");
    // The page table keeps each page's length, so the index needs no sizes
    // of its own.
    if (kind == Kind::Compact) {
        // Built once and merged at the end: no merging on the way.
        db.exec(
            (std::string("CREATE VIRTUAL TABLE words USING fts5(title, heads, body, content = '', "
                         "detail = column, columnsize = 0, ") +
             SplitWordsDeclaration +
             ");"
             "INSERT INTO words(words, rank) VALUES('automerge', 0);")
                .c_str());
    } else {
        // This table keeps its own copy of the text, which lets remove delete a row by its id
        // alone; a table with content = '' does not take a plain DELETE. The index on the name
        // serves the lookup in remove.
        db.exec((std::string(
                     "CREATE INDEX page_name ON page(name);"
                     "CREATE VIRTUAL TABLE words USING fts5(title, heads, body, detail = column, "
                     "columnsize = 0, ") +
                 Tokenizer::Declaration + ");")
                    .c_str());
    }
    // 16 MB of words by default, instead of FTS5's 1 MB: a web of 50 MB then
    // makes a few large segments rather than many small ones to merge, which
    // halves the time of indexing it.
    db.exec(
        ("INSERT INTO words(words, rank) VALUES('hashsize', " + std::to_string(wordBuffer) + ");")
            .c_str());
    // The lengths belong to this part, but the weights are one object for all parts, so what weigh
    // sets holds for each of them.
    registerRanking(db, *part.lengths, *weights_);
    return part;
}

void SearchIndex::openPart(SqliteDb db, std::shared_ptr<StoredPart> stored) {
    bool headings = true;
    {
        // These statements end with the enclosing block, before `db` is moved into the part.
        SqliteStatement id(db, "PRAGMA application_id");
        if (!id.step() || id.integer(0) != ApplicationId)
            throw EIndexUnreadable("it is no index of this program");
        SqliteStatement version(db, "PRAGMA user_version");
        if (!version.step() ||
            (version.integer(0) != FormatVersion && version.integer(0) != WithoutHeadings))
            throw EIndexUnreadable("it was made by another version of this program");
        headings = version.integer(0) == FormatVersion;
        SqliteStatement schema(db, "SELECT sql FROM sqlite_schema WHERE name = 'words'");
        if (!schema.step() || schema.text(0).find("fts5(") == std::string::npos)
            throw EIndexUnreadable("its word table is missing");
    }
    Part& part = parts_.emplace_back(Part{std::move(stored), std::move(db)});
    part.headings = headings;
    registerSplitWords(part.db);
    if (part.stored) {
        // The lengths come with the part: its page table is not read.
        const std::vector<std::uint32_t>& lengths = part.stored->lengths();
        // Entry 0 of the stored lengths is row 1. Zeros are rows without a page and are skipped,
        // since set would count them as pages.
        for (std::size_t row = 0; row < lengths.size(); ++row)
            if (lengths[row] != 0) part.lengths->set(std::int64_t(row) + 1, lengths[row]);
    } else {
        SqliteStatement rows(part.db, "SELECT id, length FROM page");
        while (rows.step()) {
            // The id decides how large the lengths table grows, so a damaged one must not get
            // through. A length of 0 would read as no page, and one above 32 bits would be cut.
            const std::int64_t id = rows.integer(0), length = rows.integer(1);
            if (id < 1 || id > MaxPages || length < 1 || length > UINT32_MAX)
                throw EIndexUnreadable("its page table is damaged");
            part.lengths->set(id, static_cast<std::uint32_t>(length));
        }
    }
    registerRanking(part.db, *part.lengths, *weights_);
}

SearchIndex SearchIndex::fromImage(std::span<const std::uint8_t> image) {
    return fromImages({image});
}

SearchIndex SearchIndex::fromImages(const std::vector<std::span<const std::uint8_t>>& images) {
    return fromParts({}, images);
}

SearchIndex SearchIndex::fromParts(const std::vector<std::shared_ptr<StoredPart>>& stored,
                                   const std::vector<std::span<const std::uint8_t>>& images) {
    if (stored.empty() && images.empty()) throw EIndexUnreadable("it has no parts");
    // Starts without a part; the loops below append the stored parts first and then the images.
    SearchIndex index{Opened{}};
    try {
        for (const auto& part : stored) index.openPart(SqliteDb::fromStoredPart(*part), part);
        for (std::span<const std::uint8_t> image : images) {
            // The length is given because the signature ends in a zero byte, which a plain literal
            // would leave out of the comparison.
            static constexpr std::string_view Magic("SQLite format 3\0", 16);
            if (image.size() < Magic.size() ||
                !std::equal(Magic.begin(), Magic.end(),
                            reinterpret_cast<const char*>(image.data())))
                throw EIndexUnreadable("it is no database");
            index.openPart(SqliteDb::fromImage(image));
        }
    } catch (const EIndexUnreadable&) {
        // Passed on as it is: the handler below would catch it too, being for its base class, and
        // would wrap the message a second time.
        throw;
    } catch (const ESearchError& e) {
        throw EIndexUnreadable(e.what());
    }
    return index;
}

// Drops the unused entry for row 0, which gives the order the paged block stores: {0, 120, 0, 45}
// becomes {120, 0, 45}, with row 3 at position 2. openPart adds the one back.
std::vector<std::uint32_t> SearchIndex::rowLengths() const {
    const std::vector<std::uint32_t>& byRow = parts_[0].lengths->byRow;
    return byRow.size() > 1 ? std::vector<std::uint32_t>(byRow.begin() + 1, byRow.end())
                            : std::vector<std::uint32_t>{};
}

// The title is kept twice, as written for the list of hits and as distinct words for the index.
// Nothing but the arguments is used, so pages can be prepared apart from the index they go to.
SearchIndex::Prepared SearchIndex::prepare(const PageText& text, const Tokenizer& tokenizer) {
    return {text.title, tokenizer.distinctWords(text.title), tokenizer.distinctWords(text.headings),
            tokenizer.distinctWords(text.body), lengthOf(text)};
}

void SearchIndex::add(const std::string& name, const PageText& text) {
    if (kind_ == Kind::Compact) return add(name, prepare(text, Tokenizer(parts_[0].db)));
    // A page added again replaces its earlier row in this part. The compact branch above has no
    // such step, so a name added twice has two rows there and it is search that lists it once.
    remove(name);
    insert(name, text.title, text.title, text.headings, text.body, lengthOf(text));
}

void SearchIndex::add(const std::string& name, const Prepared& page) {
    if (kind_ != Kind::Compact || parts_.size() != 1)
        throw ESearchError("Words split beforehand go to a compact index.");
    insert(name, page.title, page.titleWords, page.headingWords, page.bodyWords, page.length);
}

void SearchIndex::insert(const std::string& name, const std::string& title,
                         const std::string& titleWords, const std::string& headingWords,
                         const std::string& bodyWords, std::uint32_t length) {
    Part& part = writable();
    SqliteDb& db = part.db;
    // The first page opens a transaction that stays open over the following ones; without it each
    // INSERT would be committed by itself.
    if (!inTransaction_) {
        db.exec("BEGIN");
        inTransaction_ = true;
    }
    if (!insertPage_) {
        insertPage_ = std::make_unique<SqliteStatement>(
            db, "INSERT INTO page(name, title, length) VALUES(?1, ?2, ?3)");
        insertWords_ = std::make_unique<SqliteStatement>(
            db, "INSERT INTO words(rowid, title, heads, body) VALUES(?1, ?2, ?3, ?4)");
    }
    insertPage_->bind(1, name).bind(2, title).bind(3, std::int64_t{length}).run();
    // Read before the words are inserted, because FTS5 writes to tables of its own and may change
    // the last row id. Both tables must use the same id: search goes from a match in `words` to
    // its name through it.
    const std::int64_t id = sqlite3_last_insert_rowid(db.handle());
    insertWords_->bind(1, id).bind(2, titleWords).bind(3, headingWords).bind(4, bodyWords).run();
    part.lengths->set(id, length);
}

// Works on the last part alone. A row for the same name in an earlier part stays, and search then
// checks it against the page as it is now.
void SearchIndex::remove(const std::string& name) {
    if (kind_ != Kind::Updatable) throw ESearchError("Pages cannot be removed from this index.");
    Part& part = writable();
    SqliteDb& db = part.db;
    SqliteStatement find(db, "SELECT id FROM page WHERE name = ?1");
    find.bind(1, name);
    // Nothing in the schema makes names unique, so all rows of that name are deleted, and their
    // lengths are taken out of the average.
    while (find.step()) {
        const std::int64_t id = find.integer(0);
        SqliteStatement(db, "DELETE FROM words WHERE rowid = ?1").bind(1, id).run();
        SqliteStatement(db, "DELETE FROM page WHERE id = ?1").bind(1, id).run();
        part.lengths->clear(id);
    }
}

// Counts rows, so a page present in two parts counts twice.
std::size_t SearchIndex::pageCount() {
    std::size_t pages = 0;
    for (const Part& part : parts_) {
        SqliteStatement count(part.db, "SELECT count(*) FROM page");
        count.step();
        pages += static_cast<std::size_t>(count.integer(0));
    }
    return pages;
}

void SearchIndex::commit() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    parts_.back().db.exec("COMMIT");
}

std::vector<std::uint8_t> SearchIndex::image() {
    // VACUUM cannot run inside a transaction, so the one for the inserts must end first.
    commit();
    if (parts_.size() != 1) throw ESearchError("An index of several parts has no one image.");
    SqliteDb& db = parts_[0].db;
    // One merged segment and no free pages: the smallest image, and the
    // fastest to query.
    db.exec("INSERT INTO words(words) VALUES('optimize');");
    // VACUUM refuses to run while a statement is under way: the count is
    // read and its statement ended first.
    const bool hasFreePages = [&] {
        SqliteStatement unused(db, "PRAGMA freelist_count");
        return unused.step() && unused.integer(0) > 0;
    }();
    // `page` has an INTEGER PRIMARY KEY, so VACUUM keeps its ids and they still fit the rows of
    // `words` and the lengths in memory.
    if (hasFreePages) db.exec("VACUUM");
    return db.image();
}

std::vector<std::string> SearchIndex::tokens(std::string_view text) const {
    return Tokenizer(parts_[0].db).words(text);
}

void SearchIndex::weigh(const std::vector<std::string>& phrases) {
    // One database ranks by its own statistics, which are the whole's.
    weights_->rarity.clear();
    // With the rarities empty, rank falls back on the pages of its own database.
    if (parts_.size() == 1) return;
    double pages = 0, total = 0;
    for (const Part& part : parts_) {
        pages += double(part.lengths->pages);
        total += part.lengths->total;
    }
    weights_->averageLength = pages > 0 ? std::max(1.0, total / pages) : 1.0;
    std::vector<double> rarity;
    // The rarities must follow the order of the phrases in the match expression, as rank takes
    // them by position. A phrase on 5 of 60 pages in one part and 5 of 40 in another is weighed as
    // 10 of 100 in both.
    for (const std::string& phrase : phrases) {
        std::int64_t hits = 0;
        for (const Part& part : parts_) {
            SqliteStatement count(part.db, "SELECT count(*) FROM words WHERE words MATCH ?1");
            count.bind(1, phrase);
            if (count.step()) hits += count.integer(0);
        }
        rarity.push_back(rarityOf(pages, double(hits)));
    }
    weights_->rarity = std::move(rarity);
}

// Gives up to `count` rows from `offset` on, lowest score first. Each call runs the query anew and
// skips the rows already taken, so small batches cost more when many are needed.
std::vector<SearchIndex::Ranked> SearchIndex::ranked(Part& part, const std::string& expression,
                                                     std::size_t count, std::int64_t offset) {
    SqliteStatement st(part.db, (std::string("SELECT rowid, qp_rank(words, ") +
                                 (part.headings ? RankWeightsSql : RankWeightsWithoutHeadingsSql) +
                                 ") AS score FROM words WHERE words MATCH ?1 ORDER BY score "
                                 "LIMIT ?2 OFFSET ?3")
                                    .c_str());
    st.bind(1, expression).bind(2, static_cast<std::int64_t>(count)).bind(3, offset);
    std::vector<Ranked> rows;
    while (st.step()) rows.push_back({st.real(1), st.integer(0)});
    return rows;
}

std::vector<SearchHit> SearchIndex::search(std::string_view text, std::size_t limit,
                                           PageSource& pages, PageAccess* access) {
    commit();
    const Tokenizer tokenizer(parts_[0].db);
    const auto words = [&](std::string_view t) { return tokenizer.words(t); };
    const SearchQuery query = SearchQuery::parse(text);
    std::vector<Sequence> terms;
    // A term that splits into no words is dropped; the search is refused when none is left.
    for (const QueryTerm& term : query.terms())
        if (auto t = words(term.text); !t.empty()) terms.push_back({std::move(t), term.prefix});
    if (terms.empty()) throw ESearchError("The search has no word to look for.");
    const std::string expression = query.matchExpression(words);

    // The index knows which words a page has, not where: when a term has
    // several words, fewer of the pages it offers match, so more are asked.
    const bool ordered = std::any_of(terms.begin(), terms.end(),
                                     [](const Sequence& s) { return s.tokens.size() > 1; });
    // A limit of 10 asks for 64 rows at a time if a term has several words, a limit of 20 for 80.
    const std::size_t batch = ordered ? std::max<std::size_t>(limit * 4, 64) : limit;

    // Must come before the first call of ranked, whose scores use these weights; otherwise the
    // scores of different parts could not be compared.
    weigh(query.phrases(words));

    // Each part lists its pages best first; they are merged a batch at a
    // time, taking the best page any part offers next.
    struct Cursor {
        std::vector<Ranked> rows;
        std::size_t next = 0;
        // Counts the rows fetched so far, which is where the next batch begins.
        std::int64_t offset = 0;
        bool done = false;
        std::unique_ptr<SqliteStatement> pageOf;
    };
    std::vector<Cursor> cursors(parts_.size());
    for (std::size_t p = 0; p < parts_.size(); ++p)
        cursors[p].pageOf = std::make_unique<SqliteStatement>(
            parts_[p].db, "SELECT name, title FROM page WHERE id = ?1");

    std::vector<SearchHit> hits;
    std::set<std::string> listed; // upper case
    while (hits.size() < limit) {
        std::size_t best = parts_.size();
        for (std::size_t p = 0; p < parts_.size(); ++p) {
            Cursor& c = cursors[p];
            if (c.next == c.rows.size() && !c.done) {
                c.rows = ranked(parts_[p], expression, batch, c.offset);
                c.next = 0;
                c.offset += static_cast<std::int64_t>(c.rows.size());
                // A batch that is not full was the last. When the rows end exactly with a batch,
                // one more query comes back empty and sets this.
                c.done = c.rows.size() < batch;
            }
            // The comparison is strict, so on equal scores the earlier part goes first.
            if (c.next < c.rows.size() &&
                (best == parts_.size() ||
                 c.rows[c.next].score < cursors[best].rows[cursors[best].next].score))
                best = p;
        }
        if (best == parts_.size()) break;
        // The cursor moves on before the checks below, so each `continue` goes to another row
        // instead of meeting the same one again.
        const std::int64_t id = cursors[best].rows[cursors[best].next++].id;
        SqliteStatement& pageOf = *cursors[best].pageOf;
        pageOf.bind(1, id);
        if (!pageOf.step()) {
            pageOf.reset();
            continue;
        }
        const std::string name = pageOf.text(0), title = pageOf.text(1);
        // The values are copied by now. SQLite refuses to bind to a statement that has been
        // stepped and not reset, so this and the reset above are needed before the next row.
        pageOf.reset();
        // Checked before the page is read, which spares reading one that would not be shown. Names
        // that differ only in the case of ASCII letters count as the same page.
        if ((access && !access->opens(name)) || listed.contains(platform::asciiUpper(name)))
            continue;
        // The page as it is now: every term must stand in it, in order.
        const auto html = pages.html(name);
        if (!html) continue;
        const PageText page = extractPageText(*html);
        const auto titleWords = tokenizer.tokens(page.title);
        const auto bodyWords = tokenizer.tokens(page.body);
        // A term must stand whole in the title or whole in the body, not partly in each. Headings
        // need no test of their own because their words are also in the body.
        if (!std::all_of(terms.begin(), terms.end(), [&](const Sequence& s) {
                return s.within(titleWords) || s.within(bodyWords);
            }))
            continue;
        // Noted only once the page has matched, so one that failed is read again if another part
        // offers it too.
        listed.insert(platform::asciiUpper(name));
        hits.push_back({name, title, cutSnippet(page.body, bodyWords, terms, SnippetWords)});
    }
    return hits;
}

} // namespace search
