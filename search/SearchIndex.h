#pragma once

#include "search/PageText.h"
#include "search/Ranking.h"
#include "search/Sqlite.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace search {

class PageAccess;
class StoredPart;
class PageSource;
class Tokenizer;

// One page found, best first.
struct SearchHit {
    std::string name;  // the page to show
    std::string title; // UTF-8
    // Alternating plain text and matches, starting with plain text (which
    // may be empty).
    std::vector<std::string> snippet;

    // The first matched text of the snippet, to select on the page.
    std::string firstMatch() const { return snippet.size() > 1 ? snippet[1] : std::string(); }
};

// A full-text index of a web's pages: one row per page with its name and
// title, ranked by bm25 with the title weighing ten times the body.
//
// The index keeps the words and the columns they occur in, not their
// positions or the text: that keeps a compiled web small. Snippets and
// exact phrases are worked out on the few best pages, read again from
// their source.
//
// A stored index may come in parts, built side by side on several threads,
// each holding some of the pages; they are searched together and ranked by
// the statistics of all of them, so the results are those of one index.
class SearchIndex {
public:
    enum class Kind {
        Compact,   // pages are added once, then the image is stored
        Updatable, // pages may be replaced and removed (a web on disk)
    };

    // Words wait in memory until `wordBuffer` bytes of them are there, then
    // go into the index as one segment.
    static constexpr std::size_t WordBuffer = 16 << 20;
    explicit SearchIndex(Kind kind = Kind::Compact, std::size_t wordBuffer = WordBuffer);
    // Opens an image made by image(), read-only and in memory. A damaged
    // image, or one that is no index of ours, raises EIndexUnreadable.
    static SearchIndex fromImage(std::span<const std::uint8_t> image);
    // Opens the images of an index's parts as one index.
    static SearchIndex fromImages(const std::vector<std::span<const std::uint8_t>>& images);
    // Opens the parts of a stored index where they lie (a search reads only
    // the pages of them it needs) and images of further parts as one index.
    static SearchIndex fromParts(const std::vector<std::shared_ptr<StoredPart>>& stored,
                                 const std::vector<std::span<const std::uint8_t>>& images);

    // Adds a page; in an updatable index it replaces the page of that name.
    void add(const std::string& name, const PageText& text);

    // A page made ready for a compact index on any thread: its title, its
    // length and its distinct words, split as the index splits them.
    struct Prepared {
        std::string title, titleWords, headingWords, bodyWords;
        std::uint32_t length = 1;
    };
    static Prepared prepare(const PageText& text, const Tokenizer& tokenizer);
    void add(const std::string& name, const Prepared& page);
    void remove(const std::string& name);
    std::size_t pageCount();

    // The whole index as a database image, merged and compacted first.
    std::vector<std::uint8_t> image();
    // Each row's page length (title and body in bytes, plus one) by row id
    // from 1, 0 where no row is, as a stored part keeps them.
    std::vector<std::uint32_t> rowLengths() const;

    // The best `limit` pages for what the reader typed. `access`, when
    // given, decides what a reader may find. A query with no word in it
    // raises ESearchError.
    std::vector<SearchHit> search(std::string_view query, std::size_t limit, PageSource& pages,
                                  PageAccess* access = nullptr);

    // Gives an index opened from parts one more part, updatable: pages added
    // from then on go there, replacing their name there. The rows of the
    // other parts stay, but a search checks each page found against the
    // page as it is now and lists a page once.
    void addUpdatablePart();

    // Index tokens of a text, as queries and pages are split.
    std::vector<std::string> tokens(std::string_view text) const;

private:
    struct Part {
        std::shared_ptr<StoredPart> stored; // where the pages of db lie, if stored
        SqliteDb db;
        std::unique_ptr<PageLengths> lengths = std::make_unique<PageLengths>();
        bool headings = true; // made before headings had a column of their own: false
    };
    struct Ranked {
        double score; // lower is better
        std::int64_t id;
    };
    struct Opened {};
    explicit SearchIndex(Opened) {}
    void openPart(SqliteDb db, std::shared_ptr<StoredPart> stored = {});
    Part newPart(Kind kind, std::size_t wordBuffer);
    Part& writable(); // the part pages go to
    void commit();
    void insert(const std::string& name, const std::string& title, const std::string& titleWords,
                const std::string& headingWords, const std::string& bodyWords,
                std::uint32_t length);
    void weigh(const std::vector<std::string>& phrases);
    std::vector<Ranked> ranked(Part& part, const std::string& expression, std::size_t count,
                               std::int64_t offset);

    std::vector<Part> parts_; // one while the index is built
    std::unique_ptr<RankWeights> weights_ = std::make_unique<RankWeights>();
    // Prepared once for all pages; they end before their connection.
    std::unique_ptr<SqliteStatement> insertPage_, insertWords_;
    Kind kind_ = Kind::Compact;
    bool inTransaction_ = false;
    bool writableLast_ = false; // pages go to the last of several parts
};

} // namespace search
