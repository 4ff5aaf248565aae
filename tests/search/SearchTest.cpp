#include "compiler/SpecialComments.h"
#include "search/CompileIndexer.h"
#include "search/IndexCodec.h"
#include "search/PageAccess.h"
#include "search/PageSource.h"
#include "search/PageText.h"
#include "search/PagedIndex.h"
#include "search/SearchError.h"
#include "search/SearchIndex.h"
#include "search/SearchQuery.h"
#include "search/Sqlite.h"
#include "search/Tokenizer.h"
#include "search/WebIndex.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"
#include "store/WebWriter.h"
#include "tests/support/AddressSpace.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <system_error>
#include <thread>

using namespace search;

namespace {

// Pages held in memory, named as a compiled web names them.
class MemoryPages : public PageSource {
public:
    explicit MemoryPages(std::map<std::string, std::string> pages) : pages_(std::move(pages)) {}
    std::optional<std::string> html(const std::string& name) override {
        auto it = pages_.find(name);
        if (it == pages_.end()) return std::nullopt;
        return it->second;
    }
    // The names come out in the map's sorted order, so repeated runs see the pages in the same
    // sequence.
    std::vector<std::string> names() const override {
        std::vector<std::string> n;
        for (const auto& p : pages_) n.push_back(p.first);
        return n;
    }
    // Public so that a test can change or erase a page behind the back of an index already built
    // from it.
    std::map<std::string, std::string> pages_;
};

// Keeps the order of the hits, so comparing the result with a list also checks the ranking.
std::vector<std::string> namesOf(const std::vector<SearchHit>& hits) {
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.name);
    return names;
}

// "\xC9" is É and "\xE9" é in the pages' code page.
const std::map<std::string, std::string> Web = {
    {"ZEBRA.HTM", "<title>Zebra</title><p>Stripes are black and white."},
    {"SAVANNA.HTM", "<title>Savanna</title><p>Grass, heat, lions, and one zebra far away."
                    " Many words follow to make this body longer than the other one."},
    {"FOX.HTM", "<title>Fox</title>The quick brown fox jumps over the lazy dog."},
    {"XOF.HTM", "<title>Reversed</title>The brown quick fox sleeps."},
    {"ELEPHANT.HTM", "<title>Big animals</title>An elephant never forgets."},
    {"ELAN.HTM", "<title>\xC9lan vital</title><p>With &eacute;lan and caf&eacute; au lait."},
    {"PLAIN.HTM", "<title>Plain</title><p>A plain elan, no accent, and AT&amp;T."},
    {"MARKUP.HTM", "<title>Markup</title><p>W<b>ord</b>play<!-- hidden secret --> shown"
                   "<p>one<br>two<td>three &lt;tag&gt;"},
};

class Search : public testing::Test {
protected:
    // The index is built from pages in the initializer list, so pages has to stay declared before
    // index; the other way round, indexing would read a map not yet constructed.
    Search() : pages(Web), index(indexPages(pages, SearchIndex::Kind::Compact)) {}
    // The default limit of 20 is above the eight pages of Web, so a result is cut short only when
    // a test passes a smaller one.
    std::vector<std::string> find(const std::string& query, std::size_t limit = 20) {
        return namesOf(index.search(query, limit, pages));
    }
    MemoryPages pages;
    SearchIndex index;
};

TEST(PageText, TitleBodyEntitiesAndMarkup) {
    const PageText t = extractPageText(Web.at("MARKUP.HTM"));
    EXPECT_EQ(t.title, "Markup");
    EXPECT_EQ(t.body, "Wordplay shown one two three <tag>");
    const PageText e = extractPageText(Web.at("ELAN.HTM"));
    EXPECT_EQ(e.title, "\u00C9lan vital");
    EXPECT_EQ(e.body, "With \u00E9lan and caf\u00E9 au lait.");
    // A comment left open ends the text, as it ends the page.
    EXPECT_EQ(extractPageText("<p>before<!-- never closed").body, "before");
    EXPECT_EQ(extractPageText("\x93quoted\x94").body, "\u201Cquoted\u201D");
    // Headings are text, and words of their own for the ranking.
    const PageText h = extractPageText("<h1>One <b>big</b></h1>text<h6>Six</h6><p>more");
    EXPECT_EQ(h.body, "One big text Six more");
    EXPECT_EQ(h.headings, "One big Six");
}

struct Case {
    const char* query;
    std::vector<std::string> found; // in rank order where it matters
};

TEST_F(Search, FindsWhatTheQueryAsks) {
    // Several words without quotes must all be on a page but in any order, so "quick brown fox"
    // also finds XOF.HTM, which has them as "brown quick fox"; in quotes they must stand side by
    // side. Case and accents are ignored on both sides, and a star matches the start of a word.
    // "fox OR elephant" finds nothing because "or" is looked for as a plain word that no page
    // holds.
    const std::vector<Case> cases = {
        // The word in the title ranks above the word once in a body.
        {"zebra", {"ZEBRA.HTM", "SAVANNA.HTM"}},
        {"\"quick brown fox\"", {"FOX.HTM"}},
        {"quick brown fox", {"FOX.HTM", "XOF.HTM"}},
        {"\"brown quick\"", {"XOF.HTM"}},
        {"eleph*", {"ELEPHANT.HTM"}},
        {"\"never forg\"*", {"ELEPHANT.HTM"}},
        {"ELEPHANT", {"ELEPHANT.HTM"}},
        {"\u00C9lan", {"ELAN.HTM", "PLAIN.HTM"}},
        {"elan vital", {"ELAN.HTM"}},
        {"cafe", {"ELAN.HTM"}},
        {"caf\u00C9", {"ELAN.HTM"}},
        {"wordplay", {"MARKUP.HTM"}},
        {"secret", {}},
        {"tag", {"MARKUP.HTM"}},
        {"one two three", {"MARKUP.HTM"}},
        {"\"at&t\"", {"PLAIN.HTM"}},
        {"zebra nothing", {}},
        // What the reader types is never an operator or a piece of SQL.
        {"fox OR elephant", {}},
        {"NEAR(fox dog)", {}},
        {"title:zebra", {}},
        {"'; DROP TABLE page; --", {}},
        {"\"lazy dog", {"FOX.HTM"}},
    };
    // The lists are compared element by element, so the order counts in every case with more than
    // one page, not just in those about ranking.
    for (const Case& c : cases) EXPECT_EQ(find(c.query), c.found) << c.query;
    EXPECT_EQ(find("zebra"), (std::vector<std::string>{"ZEBRA.HTM", "SAVANNA.HTM"}));
}

// A web as an API reference writes it: the page that documents a call has it
// in its headings, and many other pages mention it in their examples. The
// one whose title names it comes first, then the one whose headings do,
// however long it is, then the mentions.
TEST(SearchRanking, TitleAboveHeadingsAboveMentions) {
    std::string fs = "<title>File system</title><h1>File system</h1>";
    for (int i = 0; i < 40; ++i)
        fs += "<h3>fs.call" + std::to_string(i) +
              "()</h3><p>Reads and writes files, with many "
              "words about paths, flags, modes, buffers and encodings for each call.</p>";
    fs += "<h3>fs.readFileSync(path)</h3><p>Returns the contents of the path.</p>";
    MemoryPages pages({
        {"FS.HTM", fs},
        {"HTTPS.HTM", "<title>HTTPS</title><h2>Options</h2><p>key: fs.readFileSync('key.pem'), "
                      "cert: fs.readFileSync('cert.pem')</p>"},
        {"TLS.HTM", "<title>TLS</title><p>Use readFileSync to load the key.</p>"},
        {"GUIDE.HTM", "<title>readFileSync or readFile?</title><p>Which one to use.</p>"},
        {"OTHER.HTM", "<title>Other</title><h2>Nothing</h2><p>Not here.</p>"},
    });
    SearchIndex index = indexPages(pages, SearchIndex::Kind::Compact);
    const std::vector<std::string> order = namesOf(index.search("readFileSync", 10, pages));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], "GUIDE.HTM");
    EXPECT_EQ(order[1], "FS.HTM");
    // The mentions, the shorter page first.
    EXPECT_EQ(std::vector<std::string>(order.begin() + 2, order.end()),
              (std::vector<std::string>{"TLS.HTM", "HTTPS.HTM"}));
    // The same on a web on disk, whose index is updatable.
    SearchIndex updatable = indexPages(pages, SearchIndex::Kind::Updatable);
    EXPECT_EQ(namesOf(updatable.search("readFileSync", 10, pages)), order);
}

TEST_F(Search, SnippetsMarkTheMatches) {
    auto hits = index.search("jumps", 5, pages);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].title, "Fox");
    EXPECT_EQ(hits[0].firstMatch(), "jumps");
    std::string joined;
    // The snippet comes as a run of pieces, plain text and matches in turn. Joined they must give
    // back the body with no letter lost or doubled at the seams.
    for (const auto& part : hits[0].snippet) joined += part;
    EXPECT_EQ(joined, "The quick brown fox jumps over the lazy dog.");
    // The page's own spelling is what gets selected on it.
    EXPECT_EQ(index.search("elan", 5, pages).at(0).firstMatch(), "\u00E9lan");

    // A long page shows the words around its matches; a phrase is one match.
    std::string text;
    // The filler stands both before and after the sentence, so filler0 occurs twice. Only the
    // second one is close to "brown fox" and "lazy", and the snippet has to settle there.
    for (int i = 0; i < 40; ++i) text += "filler" + std::to_string(i) + " ";
    pages.pages_["LONG.HTM"] =
        "<title>Long</title>" + text + "the quick brown fox jumps over the lazy dog. " + text;
    // The fixture's index was built before LONG.HTM existed, so without this rebuild the search
    // would find nothing.
    index = indexPages(pages, SearchIndex::Kind::Compact);
    hits = index.search("\"brown fox\" lazy filler0", 5, pages);
    ASSERT_EQ(hits.size(), 1u);
    // Matches sit at the odd positions: 1 is "brown fox", 3 is "lazy" and 5 is "filler0". A
    // snippet that began with a match would need an empty first piece to keep that order. The
    // ellipses mark where the body was cut at either end.
    EXPECT_EQ(hits[0].snippet, (std::vector<std::string>{
                                   "\u2026filler39 the quick ", "brown fox", " jumps over the ",
                                   "lazy", " dog. ", "filler0", " filler1 filler2 filler3\u2026"}));
}

TEST_F(Search, LimitCountsAndQueriesWithoutWordsAreErrors) {
    EXPECT_EQ(find("the", 1).size(), 1u);
    // SAVANNA, FOX and XOF hold "the", so the limit of 1 above really drops two pages.
    EXPECT_EQ(find("the").size(), 3u);
    EXPECT_THROW(index.search("", 5, pages), ESearchError);
    // Stars and empty quotes leave no word behind, which is treated like an empty query and not
    // like a search without hits.
    EXPECT_THROW(index.search(" *** \"\" ", 5, pages), ESearchError);
}

TEST_F(Search, ImageRoundTripKeepsTheIndex) {
    const auto image = index.image();
    SearchIndex opened = SearchIndex::fromImage(image);
    EXPECT_EQ(opened.pageCount(), Web.size());
    EXPECT_EQ(namesOf(opened.search("zebra", 5, pages)),
              (std::vector<std::string>{"ZEBRA.HTM", "SAVANNA.HTM"}));
    // A page gone since indexing is simply not found.
    pages.pages_.erase("ZEBRA.HTM");
    EXPECT_EQ(namesOf(opened.search("zebra", 5, pages)), std::vector<std::string>{"SAVANNA.HTM"});
}

TEST_F(Search, DamagedImagesCannotBeRead) {
    auto image = index.image();
    // The five images are an empty one, three stray bytes, one cut in half, one with bytes flipped
    // throughout, and a sound database of another shape, filled in below.
    std::vector<std::vector<std::uint8_t>> damaged = {{}, {1, 2, 3}, image, image, image};
    damaged[2].resize(image.size() / 2);
    // Starting at 100 leaves the SQLite file header intact, so the damage has to be noticed in the
    // pages behind it.
    for (std::size_t i = 100; i < image.size(); i += 97) damaged[3][i] ^= 0x5A;
    // Another SQLite database is no index either.
    search::SqliteDb other;
    other.exec("CREATE TABLE page(x)");
    damaged[4] = other.image();
    for (const auto& bytes : damaged) {
        // Damage may show on opening or only when the search reads the bad part, so both calls
        // stand inside the try. An exception of another type is not caught here and fails the
        // test.
        try {
            SearchIndex opened = SearchIndex::fromImage(bytes);
            opened.search("zebra", 5, pages);
            ADD_FAILURE() << "a damaged image of " << bytes.size() << " bytes was read";
        } catch (const EIndexUnreadable& e) {
            EXPECT_NE(std::string(e.what()).find("The search index cannot be read"),
                      std::string::npos);
        }
    }
}

// Parts built apart, each with some of the pages, searched as one index:
// the ranking's statistics (pages, lengths, how rare each word is) are the
// whole's, so every query lists what one index lists, in its order.
TEST_F(Search, AnIndexInPartsRanksAsOneIndex) {
    std::vector<SearchIndex> parts(3);
    std::size_t i = 0;
    // Deals the pages out in turn, three, three and two. ZEBRA.HTM lands in the second part and
    // SAVANNA.HTM in the third, so the order for "zebra" can only be right if scores from
    // different parts are comparable.
    for (const auto& [name, html] : Web) parts[i++ % parts.size()].add(name, extractPageText(html));
    std::vector<std::vector<std::uint8_t>> images;
    for (SearchIndex& part : parts) images.push_back(part.image());
    SearchIndex joined = SearchIndex::fromImages({images[0], images[1], images[2]});
    EXPECT_EQ(joined.pageCount(), Web.size());
    for (const char* query :
         {"zebra", "the", "brown fox", "\"quick brown\"", "el*", "caf*", "elan", "one", "a"}) {
        const auto alone = index.search(query, 20, pages);
        const auto inParts = joined.search(query, 20, pages);
        EXPECT_EQ(namesOf(inParts), namesOf(alone)) << query;
        // The smaller size bounds the loop, since a failed comparison of the names does not stop
        // the test and the lists may then differ in length.
        for (std::size_t h = 0; h < std::min(alone.size(), inParts.size()); ++h)
            EXPECT_EQ(inParts[h].snippet, alone[h].snippet) << query;
        // The limit must apply to the joined ranking. Applied to each part alone, a limit of 1
        // could give up to three pages, or keep the wrong one.
        EXPECT_EQ(namesOf(joined.search(query, 1, pages)), namesOf(index.search(query, 1, pages)))
            << query;
    }
}

// A store holding only the given index entry.
std::vector<std::uint8_t> storeWith(const std::function<void(platform::Stream&)>& writeEntry) {
    platform::MemoryStream out;
    store::TCompress compressor;
    store::WebWriter writer(out, compressor);
    writer.addBlock(std::string(store::SearchIndexEntry), writeEntry);
    writer.finish({});
    return out.take();
}

struct OpenedStore {
    explicit OpenedStore(std::vector<std::uint8_t> bytes) : file(std::move(bytes)), reader(file) {}
    const store::TCompDef& entry() const {
        return reader.directory()[std::size_t(reader.FindEntry(store::SearchIndexEntry))].def;
    }
    platform::MemoryStream file;
    store::WebReader reader;
};

// Pages of about 6 KB, each with a word of its own and one they share.
std::vector<std::pair<std::string, std::string>> pagesOf(std::uint64_t total) {
    std::vector<std::pair<std::string, std::string>> web;
    std::uint64_t bytes = 0;
    for (int i = 0; bytes < total; ++i) {
        std::string html =
            "<title>Page " + std::to_string(i) + "</title><p>word" + std::to_string(i) + " common";
        while (html.size() < 6000) html += " filler" + std::to_string(html.size() % 97);
        bytes += html.size();
        web.emplace_back("P" + std::to_string(i) + ".HTM", std::move(html));
    }
    return web;
}

// The compile's indexer cuts the pages into parts by their bytes alone: the
// entry is the same on one thread and on several, and a search reads its
// parts where they lie as one index.
TEST(CompileIndexerParts, SameEntryOnAnyThreadsReadInPlace) {
    constexpr std::uint64_t PartBytes = 100'000;
    const auto web = pagesOf(2 * PartBytes + 20000);
    const auto storeOn = [&](unsigned threads) {
        CompileIndexer indexer(threads, PartBytes);
        for (const auto& [name, html] : web)
            indexer.addPage(
                name, std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
        auto entry = indexer.finish({});
        EXPECT_TRUE(entry && entry->name == store::SearchIndexEntry);
        return entry ? storeWith(entry->writeBlock) : std::vector<std::uint8_t>{};
    };
    const auto bytes = storeOn(1);
    EXPECT_EQ(storeOn(4), bytes);
    OpenedStore opened(bytes);
    EXPECT_EQ(storedParts(opened.file, opened.entry().Offset, opened.entry().Size).size(), 3u);
    auto index = storedIndex(opened.reader);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->pageCount(), web.size());
    MemoryPages pages({web.begin(), web.end()});
    for (std::size_t i : {std::size_t{0}, web.size() / 2, web.size() - 1}) {
        const std::string& name = web[i].first;
        EXPECT_EQ(namesOf(index->search("word" + name.substr(1, name.size() - 5), 5, pages)),
                  std::vector<std::string>{name});
    }
    EXPECT_EQ(index->search("common", 1000, pages).size(), web.size());
}

// Damage to the table or to a part's first page is found on opening; the
// stored lengths of a part must match its rows' ids.
TEST(CompileIndexerParts, DamageIsUnreadable) {
    CompileIndexer indexer(2, 50'000);
    for (const auto& [name, html] : pagesOf(120'000))
        indexer.addPage(name,
                        std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
    const auto bytes = storeWith(indexer.finish({})->writeBlock);
    const store::TCompDef entry = OpenedStore(bytes).entry();
    // 21 bytes of block header, 24 of magic and table sizes, then the table.
    for (std::size_t at : {std::size_t{21 + 24 + 3}, std::size_t(entry.Size) - 40}) {
        auto damaged = bytes;
        damaged[std::size_t(entry.Offset) + at] ^= 0x5A;
        OpenedStore opened(damaged);
        MemoryPages none(std::map<std::string, std::string>{});
        EXPECT_THROW(
            {
                auto index = storedIndex(opened.reader);
                for (const char* q : {"common", "word1", "word20", "filler1"})
                    index->search(q, 100, none);
            },
            EIndexUnreadable)
            << at;
    }
}

// Webs compiled before keep the index in one block of parts coded whole;
// they still search.
TEST(CompileIndexerParts, IndexOfEarlierWebsStillReads) {
    MemoryPages first(std::map<std::string, std::string>{{"A.HTM", "<title>Alpha</title>apple"}});
    MemoryPages second(
        std::map<std::string, std::string>{{"B.HTM", "<title>Beta</title>apple banana"}});
    const auto imageA = indexPages(first, SearchIndex::Kind::Compact).image();
    const auto imageB = indexPages(second, SearchIndex::Kind::Compact).image();
    const auto block = indexBlock(std::vector<CodedImage>{codeImage(imageA), codeImage(imageB)});
    OpenedStore opened(storeWith([&](platform::Stream& out) { out.write(block); }));
    auto index = storedIndex(opened.reader);
    ASSERT_TRUE(index);
    MemoryPages both(
        {{"A.HTM", "<title>Alpha</title>apple"}, {"B.HTM", "<title>Beta</title>apple banana"}});
    EXPECT_EQ(index->search("apple", 5, both).size(), 2u);
    EXPECT_EQ(namesOf(index->search("banana", 5, both)), std::vector<std::string>{"B.HTM"});
}

// Indexes made before headings had a column of their own (title and body,
// format 2) are still searched, ranked by title and body.
TEST(CompileIndexerParts, AnIndexWithoutHeadingsStillSearches) {
    SqliteDb db;
    registerSplitWords(db);
    db.exec("PRAGMA application_id = 1364218712; PRAGMA user_version = 2;"
            "CREATE TABLE page(id INTEGER PRIMARY KEY, name TEXT NOT NULL, title TEXT NOT NULL, "
            "length INTEGER NOT NULL);"
            "CREATE VIRTUAL TABLE words USING fts5(title, body, content = '', detail = column, "
            "columnsize = 0, tokenize = 'qp_words');"
            "INSERT INTO page VALUES(1, 'A.HTM', 'Apple', 20), (2, 'B.HTM', 'Beta', 20);"
            "INSERT INTO words(rowid, title, body) VALUES(1, 'apple', 'pie'),"
            "(2, 'beta', 'apple pie');");
    SearchIndex index = SearchIndex::fromImage(db.image());
    MemoryPages pages(
        {{"A.HTM", "<title>Apple</title>pie"}, {"B.HTM", "<title>Beta</title>apple pie"}});
    EXPECT_EQ(namesOf(index.search("apple", 5, pages)),
              (std::vector<std::string>{"A.HTM", "B.HTM"}));
}

// The indexer works only in a slot of the compile's workers: while another
// holds the only one, it waits, and it finishes once the slot is free.
TEST(CompileIndexerParts, IndexesOnlyInTheCompilesWorkerSlots) {
    compiler::WorkerSlots slots(1);
    CompileIndexer indexer(2, 20'000);
    indexer.start(slots);
    slots.acquire();
    const auto web = pagesOf(30'000);
    for (const auto& [name, html] : web)
        indexer.addPage(name,
                        std::span(reinterpret_cast<const std::uint8_t*>(html.data()), html.size()));
    while (slots.waiting() == 0) std::this_thread::yield();
    slots.release();
    const auto bytes = storeWith(indexer.finish({})->writeBlock);
    EXPECT_EQ(slots.busiest(), 1u);
    OpenedStore opened(bytes);
    EXPECT_EQ(storedIndex(opened.reader)->pageCount(), web.size());
}

// --jobs bounds every worker of a compile, the indexer's too; the bytes are
// the same on any number of them.
TEST(CompileIndexerParts, TheCompilesJobsBoundItsIndexerToo) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "web");
    using testsupport::slurp, testsupport::spit;
    for (const auto& [name, html] : pagesOf(300'000)) spit(dir / "web" / name, html);
    spit(dir / "web" / "index.htm", "<title>Start</title>start here");
    spit(dir / "stub", "stub");
    std::vector<std::uint8_t> first;
    for (unsigned jobs : {1u, 2u, 3u}) {
        compiler::CompileRequest r;
        r.StartFile = dir / "web" / "index.htm";
        r.Program = dir / "stub";
        r.Target = dir / "out";
        r.Jobs = jobs;
        CompileIndexer indexer(jobs, 40'000);
        r.Collectors = {&indexer};
        const compiler::CompileReport report = compiler::compileWeb(r);
        EXPECT_GE(report.busiestWorkers, 1u);
        EXPECT_LE(report.busiestWorkers, jobs);
        const std::string bytes = slurp(dir / "out");
        if (first.empty()) first.assign(bytes.begin(), bytes.end());
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), first) << jobs;
    }
    OpenedStore opened(first);
    StorePages pages(opened.reader);
    EXPECT_EQ(storedIndex(opened.reader)->search("common", 500, pages).size(),
              pages.names().size() - 1);
}

// A part whose words came in two runs is merged on the way to its image,
// which leaves free pages behind; the image is compacted all the same.
TEST(SearchImage, APartWithFreePagesIsCompacted) {
    SearchIndex index;
    std::map<std::string, std::string> web;
    const auto addRun = [&](int from) {
        for (int i = from; i < from + 200; ++i) {
            std::string html = "<title>Page " + std::to_string(i) + "</title>";
            for (int w = 0; w < 200; ++w) html += " word" + std::to_string(i * 7 + w);
            index.add("P" + std::to_string(i) + ".HTM", extractPageText(html));
            web["P" + std::to_string(i) + ".HTM"] = html;
        }
    };
    MemoryPages pages({});
    addRun(0);
    index.search("page", 1, pages); // ends the first run
    addRun(200);
    pages.pages_ = web;
    const auto image = index.image();
    SearchIndex opened = SearchIndex::fromImage(image);
    EXPECT_EQ(opened.pageCount(), 400u);
    EXPECT_EQ(namesOf(opened.search("399", 5, pages)), std::vector<std::string>{"P399.HTM"});
    search::SqliteDb copy = search::SqliteDb::fromImage(image);
    search::SqliteStatement unused(copy, "PRAGMA freelist_count");
    ASSERT_TRUE(unused.step());
    EXPECT_EQ(unused.integer(0), 0);
}

// A page's words are split with a fast path for ASCII, queries by unicode61
// alone: both must split and fold every text alike, or a word indexed one
// way would never be found the other.
TEST(Tokenizer, DistinctWordsAreTheOnesUnicode61Finds) {
    const SqliteDb db;
    const Tokenizer tokenizer(db);
    const auto reference = [&](std::string_view text) {
        std::vector<std::string> seen;
        std::string joined;
        for (const std::string& w : tokenizer.words(text)) {
            if (std::find(seen.begin(), seen.end(), w) != seen.end()) continue;
            seen.push_back(w);
            joined += (joined.empty() ? "" : " ") + w;
        }
        return joined;
    };
    const std::vector<std::string> pieces = {"Word",
                                             "word",
                                             "WORD",
                                             "a1b2",
                                             "Z9",
                                             "caf\u00E9",
                                             "CAF\u00C9",
                                             "\u00C9lan",
                                             "stra\u00DFe",
                                             "\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3",
                                             "\u0441\u043B\u043E\u0432\u043E",
                                             "\u65E5\u672C\u8A9E",
                                             "\u00A0",
                                             "\u2014",
                                             "\u00AB",
                                             "na\u00EFve",
                                             "e\u0301",
                                             "\U0001F600",
                                             "\xFF\xFE",
                                             "'",
                                             "&",
                                             ".",
                                             "-",
                                             "_",
                                             "@",
                                             "\u01C5",
                                             "\uFB01",
                                             "\u216B",
                                             "\u0663",
                                             "\u200B",
                                             "\t"};
    const std::vector<std::string> between = {"", "", " ", ",", "-", "\u00A0", "\n"};
    std::mt19937 random(1);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int n = 1 + random() % 12; n > 0; --n)
            text += pieces[random() % pieces.size()] + between[random() % between.size()];
        EXPECT_EQ(tokenizer.distinctWords(text), reference(text)) << text;
    }
}

TEST(SearchUpdatable, ReplacedAndRemovedPages) {
    MemoryPages pages({{"A.HTM", "alpha"}, {"B.HTM", "beta"}});
    SearchIndex index = indexPages(pages, SearchIndex::Kind::Updatable);
    pages.pages_["A.HTM"] = "gamma";
    // Adding under a name already in the index replaces that page. If the old text stayed, "alpha"
    // would still be found.
    index.add("A.HTM", extractPageText(pages.pages_["A.HTM"]));
    EXPECT_TRUE(index.search("alpha", 5, pages).empty());
    EXPECT_EQ(namesOf(index.search("gamma", 5, pages)), std::vector<std::string>{"A.HTM"});
    // B.HTM remains in pages, so the empty result shows that the index itself has let go of it.
    index.remove("B.HTM");
    EXPECT_TRUE(index.search("beta", 5, pages).empty());
    EXPECT_EQ(index.pageCount(), 1u);
}

TEST(SearchQueryParse, TermsPhrasesAndPrefixes) {
    // The two flags are phrase and prefix. A star right after the closing quote makes the phrase a
    // prefix, "d**" counts as one star, and the quote before e is closed by the end of the query.
    const auto terms = SearchQuery::parse(" a \"b c\"* d** \"e").terms();
    const std::vector<QueryTerm> expected = {
        {"a", false, false}, {"b c", true, true}, {"d", false, true}, {"e", true, false}};
    EXPECT_EQ(terms, expected);
}

// A compiled web with protected pages, its index made as a compile makes
// it: SECRET needs level 5 of "secure" and shows PUBLIC.HTM instead; HIDDEN
// has no alternate; CHAIN's alternate is itself refused and leads on to
// PUBLIC.HTM.
class ProtectedWeb : public testing::Test {
protected:
    static constexpr const char* Secure = "<!--SecurityDLL=secure--><!--SecurityLevel=5-->";

    void SetUp() override { compile(true); }

    void compile(bool withIndex) {
        add("SECRET.HTM", std::string(Secure) + "<!--SecurityAlternate=public.htm-->"
                                                "<title>Secret plans</title>The treasure lies "
                                                "under the oak.");
        add("HIDDEN.HTM", std::string(Secure) + "<title>Hidden</title>More treasure here.");
        add("CHAIN.HTM",
            std::string(Secure) +
                "<!--SecurityAlternate=hidden2.htm--><title>Chain</title>treasure again");
        add("HIDDEN2.HTM", std::string(Secure) + "<!--SecurityAlternate=public.htm-->"
                                                 "<title>Hidden two</title>nothing");
        add("PUBLIC.HTM", "<title>Public page</title>Ask for access.");
        add("OPEN.HTM", "<title>Open</title>A treasure map for all.");
        platform::MemoryStream out;
        store::TCompress compressor;
        store::WebWriter writer(out, compressor);
        CompileIndexer indexer(2);
        for (const auto& [name, html] : pages.pages_) {
            const std::vector<std::uint8_t> bytes(html.begin(), html.end());
            store::TCompDef def;
            compiler::scanSpecialComments(bytes, def);
            platform::MemoryStream source(bytes);
            writer.addFile(name, source, def);
            indexer.addPage(name, bytes);
        }
        if (auto entry = indexer.finish({}); entry && withIndex)
            writer.addBlock(entry->name, entry->writeBlock);
        writer.finish({});
        web = std::make_unique<platform::MemoryStream>(out.take());
        reader = std::make_unique<store::WebReader>(*web);
    }

    void add(const std::string& name, const std::string& html) { pages.pages_[name] = html; }

    // Protection as the window judges it, reduced to a level: a page opens
    // when it is unprotected or the level suffices.
    class LevelAccess : public PageAccess {
    public:
        LevelAccess(const store::WebDirectory& directory, AccessCheck granted)
            : directory_(directory), granted_(std::move(granted)) {}
        bool opens(const std::string& name) override {
            const int index = directory_.FindEntry(name);
            if (index < 0) return false;
            const store::TCompDef& def = directory_[static_cast<std::size_t>(index)].def;
            return def.SecurityDLL.empty() || granted_(def);
        }

    private:
        const store::WebDirectory& directory_;
        AccessCheck granted_;
    };

    static AccessCheck level(int granted) {
        return [granted](const store::TCompDef& def) { return granted >= def.SecurityLevel; };
    }

    // What a reader whose library grants `indexedFor` finds, judged when the
    // search runs by a library granting `searchedWith`.
    std::vector<SearchHit> find(std::string query, int indexedFor, int searchedWith) {
        SearchIndex index = readerIndex(*reader, level(indexedFor));
        LevelAccess access(reader->directory(), level(searchedWith));
        StorePages stored(*reader);
        return index.search(query, 20, stored, &access);
    }
    std::vector<std::string> found(std::string query, int granted) {
        auto names = namesOf(find(query, granted, granted));
        std::sort(names.begin(), names.end());
        return names;
    }

    // The stored index entry, expanded.
    std::string storedBytes() {
        store::TCompress compressor;
        useIndexCodec(compressor);
        const auto& entry =
            reader
                ->directory()[static_cast<std::size_t>(reader->FindEntry(store::SearchIndexEntry))];
        platform::MemoryStream block(
            std::vector<std::uint8_t>(web->bytes().begin() + entry.def.Offset,
                                      web->bytes().begin() + entry.def.Offset + entry.def.Size));
        platform::MemoryStream plain;
        compressor.ExpandStream(plain, block);
        return plain.str();
    }

    MemoryPages pages{{}};
    // Declared before reader and so destroyed after it, because the reader works on this stream.
    std::unique_ptr<platform::MemoryStream> web;
    std::unique_ptr<store::WebReader> reader;
};

// A reader without the library finds neither a protected page nor, through
// its words, its alternate; the alternate's own words find the alternate.
TEST_F(ProtectedWeb, RefusedPagesAreNotFoundByTheirWords) {
    for (bool withIndex : {true, false}) {
        if (!withIndex) compile(false);
        const std::string how = withIndex ? "stored index" : "no stored index";
        const std::vector<Case> refused = {
            {"treasure", {"OPEN.HTM"}},
            {"oak", {}},
            {"\"secret plans\"", {}},
            {"hidden", {}},
            {"nothing", {}},
            {"access", {"PUBLIC.HTM"}},
        };
        for (const Case& c : refused)
            EXPECT_EQ(found(c.query, 4), c.found) << c.query << ", " << how;
        const auto alternate = find("access", 4, 4);
        ASSERT_EQ(alternate.size(), 1u);
        EXPECT_EQ(alternate[0].title, "Public page");
        EXPECT_EQ(alternate[0].firstMatch(), "access");

        // The library's reader finds every page it opens, with its snippet.
        EXPECT_EQ(found("treasure", 5),
                  (std::vector<std::string>{"CHAIN.HTM", "HIDDEN.HTM", "OPEN.HTM", "SECRET.HTM"}))
            << how;
        const auto oak = find("oak", 5, 5);
        ASSERT_EQ(namesOf(oak), std::vector<std::string>{"SECRET.HTM"}) << how;
        EXPECT_EQ(oak[0].title, "Secret plans");
        EXPECT_EQ(oak[0].firstMatch(), "oak");
        // A library gone since the index was made opens nothing more.
        EXPECT_TRUE(find("oak", 5, 4).empty()) << how;
    }
}

TEST_F(ProtectedWeb, TheStoredIndexHoldsNothingOfAProtectedPage) {
    const std::string stored = storedBytes();
    EXPECT_NE(stored.find("OPEN.HTM"), std::string::npos) << "the entry is read as it is stored";
    for (const char* word : {"SECRET", "HIDDEN", "CHAIN", "Secret plans", "oak", "lies", "again"})
        EXPECT_EQ(stored.find(word), std::string::npos) << word;
    // With nothing to index here, the reader opens the stored index alone.
    EXPECT_TRUE(readerIndexIsStored(*reader, level(4)));
    EXPECT_FALSE(readerIndexIsStored(*reader, level(5)));
    compile(false);
    EXPECT_FALSE(readerIndexIsStored(*reader, level(4)));
}

TEST_F(ProtectedWeb, StoreWithoutOrWithDamagedIndex) {
    StorePages stored(*reader);
    EXPECT_EQ(stored.names().size(), 6u) << "the index entry is no page";

    platform::MemoryStream out;
    store::TCompress compressor;
    store::WebWriter writer(out, compressor);
    platform::MemoryStream page(std::vector<std::uint8_t>{'h', 'i'});
    writer.addFile("A.HTM", page);
    writer.finish({});
    platform::MemoryStream plainWeb(out.take());
    store::WebReader plain(plainWeb);
    EXPECT_FALSE(storedIndex(plain));

    // Damage inside the compressed entry fails its checksum.
    auto bytes = web->bytes();
    const auto& entry =
        reader->directory()[static_cast<std::size_t>(reader->FindEntry(store::SearchIndexEntry))];
    bytes[static_cast<std::size_t>(entry.def.Offset + entry.def.Size / 2)] ^= 0xFF;
    platform::MemoryStream damagedWeb(bytes);
    store::WebReader damaged(damagedWeb);
    EXPECT_THROW(storedIndex(damaged), EIndexUnreadable);
    // Browsing still works: the pages expand as before.
    platform::MemoryStream open;
    damaged.ExpandEntry(damaged.FindEntry("OPEN.HTM"), open);
    EXPECT_EQ(open.str(), pages.pages_["OPEN.HTM"]);
}

// The block header states the size the entry expands to, which is only a
// claim: one the entry does not fill is damage, found without allocating it.
void stateSize(std::vector<std::uint8_t>& block, std::uint32_t size) {
    for (int i = 0; i < 4; ++i) block[8 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

// Webs compiled before keep the index in one block to expand.
TEST(StoredIndex, AStatedSizeTheEntryDoesNotFillIsDamage) {
    MemoryPages one(std::map<std::string, std::string>{{"A.HTM", "<title>A</title>apple"}});
    const std::vector<std::uint8_t> image = indexPages(one, SearchIndex::Kind::Compact).image();
    const auto actual = static_cast<std::uint32_t>(image.size());
    for (std::uint32_t size : {actual - 1, actual + 1, actual * 100, std::uint32_t{INT32_MAX}}) {
        std::vector<std::uint8_t> block = indexBlock(image);
        stateSize(block, size);
        OpenedStore damaged(storeWith([&](platform::Stream& out) { out.write(block); }));
        EXPECT_THROW(storedIndex(damaged.reader), EIndexUnreadable) << size;
    }
}

// A stored index entry that states 256 MB, a size zlib could reach from its
// code, reads as damage in an address space with 64 MB to spare: what it
// states is never allocated.
void expectDamageWithoutItsStatedSize(const std::vector<std::uint8_t>& block) {
    if (testsupport::Sanitized) GTEST_SKIP() << "a sanitizer maps more than the space left";
    platform::MemoryStream out;
    store::TCompress compressor;
    store::WebWriter writer(out, compressor);
    writer.addBlock(std::string(store::SearchIndexEntry), block);
    writer.finish({});
    platform::MemoryStream web(out.take());
    store::WebReader reader(web);
    auto narrowedSearch = [&] {
        testsupport::narrowAddressSpace(64 << 20);
        try {
            storedIndex(reader);
        } catch (const EIndexUnreadable& e) {
            // The damage is what is found, not a want of memory.
            ::_exit(std::string(e.what()).find("memory") == std::string::npos ? 3 : 6);
        } catch (...) {
            ::_exit(4);
        }
        ::_exit(5);
    };
    EXPECT_EXIT(narrowedSearch(), testing::ExitedWithCode(3), "");
}

// 600 KB that zlib halves.
std::vector<std::uint8_t> halvedByZlib() {
    std::vector<std::uint8_t> bytes(600'000);
    std::uint32_t seed = 1;
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 28);
    return bytes;
}

TEST(StoredIndex, AHugeStatedSizeIsNotAllocated) {
    std::vector<std::uint8_t> block = indexBlock(halvedByZlib());
    ASSERT_EQ(std::string(block.begin() + 5, block.begin() + 8), IndexCodecId);
    stateSize(block, 256u << 20);
    expectDamageWithoutItsStatedSize(block);
}

TEST(StoredIndex, AHugeStatedTableOfPagesIsNotAllocated) {
    // The block's header and magic as a compile writes them, then a table
    // stated to take 256 MB.
    platform::MemoryStream written;
    writePagedBlock(written, {}, [](std::size_t, platform::Stream&) {});
    ASSERT_TRUE(isPagedBlock(written, 0, written.size()));
    std::vector<std::uint8_t> block = written.take();
    block.resize(store::TCompress::HeaderSize + 8);
    const std::vector<std::uint8_t> code = codeImage(halvedByZlib()).code;
    for (std::uint64_t number : {std::uint64_t{256} << 20, std::uint64_t{code.size()}})
        for (int i = 0; i < 8; ++i) block.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
    block.insert(block.end(), code.begin(), code.end());
    expectDamageWithoutItsStatedSize(block);
}

TEST(CompileIndexer, AThreadTheSystemRefusesIsAnErrorOfTheCompile) {
    if (testsupport::Sanitized) GTEST_SKIP() << "a sanitizer maps more than the space left";
    // The threads started before the refusal must be stopped, not left to
    // abort. A fresh process, so no stacks of earlier threads are at hand.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto narrowStart = [] {
        testsupport::narrowAddressSpace(4 << 20);
        try {
            CompileIndexer indexer(100);
        } catch (const std::system_error&) {
            ::_exit(3);
        }
        ::_exit(5);
    };
    EXPECT_EXIT(narrowStart(), testing::ExitedWithCode(3), "");
}

} // namespace
