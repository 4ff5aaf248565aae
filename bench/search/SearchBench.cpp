// Search on a generated web of 10,000 pages (50 MB): indexing on one core,
// the compile's indexer alone on every core and on four, a compile with and
// without the index on every core and on four, the stored index's
// size beside the pages' blocks, the first query after opening (expanding
// the index included) and later queries; beside `grep -ril WORD` over the
// same folder. A small harness, as some runs are seconds long.
//
//   bench_search [PAGES]        (default 10000, about 5 KB each)

#include "compiler/WebCompiler.h"
#include "platform/QtGifConverter.h"
#include "platform/Windows1252.h"
#include "search/CompileIndexer.h"
#include "search/PageSource.h"
#include "search/WebIndex.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Words drawn from a vocabulary of invented words with the uneven
// frequencies of real text (Zipf), some with accented letters of the
// pages' code page.
class Words {
public:
    // The seed is fixed, so each new Words has the same vocabulary and the same sequence of draws.
    // generate, the query cases and the grep run depend on this to mean the same words without
    // sharing an object.
    Words() : random_(7) {
        // The last two entries are single Windows-1252 bytes, so the vocabulary is not UTF-8 and
        // has to be converted before it is used in a query.
        static const char* syllables[] = {"ka", "lo", "mi", "ne", "ra", "tu", "vi",   "so",
                                          "pe", "da", "fi", "gu", "ho", "je", "bu",   "zo",
                                          "an", "er", "in", "th", "st", "qu", "\xE9", "\xE8"};
        std::set<std::string> seen;
        while (vocabulary_.size() < 40000) {
            std::string w;
            // One to four syllables out of 24. Single syllables soon run out, but four alone allow
            // 24^4 = 331,776 combinations, plenty for the loop to reach 40,000.
            for (unsigned n = 1 + random_() % 4; n > 0; --n) w += syllables[random_() % 24];
            // Repeats are dropped, so each word has one rank: its place in the order of creation.
            if (seen.insert(w).second) vocabulary_.push_back(w);
        }
        double sum = 0;
        // Rank i weighs 1 / (i + 1), and the running sums go 1, 1.5, 1.83 and so on. They rise
        // steadily, as the binary search in next needs.
        for (std::size_t i = 0; i < vocabulary_.size(); ++i)
            cumulative_.push_back(sum += 1.0 / (i + 1));
    }
    const std::string& next() {
        // Scales a draw to the range from 0 to the last sum and takes the first sum not below it:
        // 1.2 falls to index 1, whose sum is 1.5. The largest possible draw equals the last sum,
        // so the search cannot run past the end.
        const double r = (random_() / double(random_.max())) * cumulative_.back();
        return vocabulary_[std::lower_bound(cumulative_.begin(), cumulative_.end(), r) -
                           cumulative_.begin()];
    }
    std::uint32_t number() { return random_(); }
    // Takes no draw, so a look-up leaves the sequence of next and number unchanged. The rank is
    // not checked and must be below 40,000.
    const std::string& word(std::size_t rank) const { return vocabulary_[rank]; }

private:
    std::mt19937 random_;
    std::vector<std::string> vocabulary_;
    std::vector<double> cumulative_;
};

std::string page(Words& w, std::size_t index, std::size_t pages) {
    std::string title;
    for (int i = 0; i < 4; ++i) title += (i ? " " : "") + w.next();
    std::string html =
        "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><BODY>\r\n<H1>" + title + "</H1>\r\n";
    // The size is tested between paragraphs, so a page ends with the paragraph that passes 4900
    // bytes.
    while (html.size() < 4900) {
        html += "<P>";
        for (int n = 30 + w.number() % 60; n > 0; --n) {
            // One draw decides the form of the word: of 100 values 3 give bold, 2 a link, 1 the
            // entity word and 94 plain text. Among the plain ones a multiple of 9 adds a comma. A
            // link's folder and page number are drawn separately, so its target need not exist.
            const std::uint32_t r = w.number() % 100;
            if (r < 3)
                html += "<B>" + w.next() + "</B> ";
            else if (r < 5)
                html += "<A HREF=\"../s" + std::to_string(w.number() % (pages / 100 + 1)) + "/p" +
                        std::to_string(w.number() % pages) + ".htm\">" + w.next() + "</A> ";
            else if (r < 6)
                html += "caf&eacute; ";
            else
                html += w.next() + (r % 9 ? " " : ", ");
        }
        html += "\r\n";
    }
    // The page's number makes its HTML differ from that of every other page.
    html += "<!-- page " + std::to_string(index) + " --></BODY></HTML>\r\n";
    return html;
}

struct Web {
    fs::path dir;
    std::vector<std::string> pages; // their HTML, in walk order of names
    std::int64_t bytes = 0;
};

Web generate(const fs::path& dir, std::size_t count) {
    Web web{dir, {}, 0};
    Words words;
    const std::string marker = std::to_string(count) + " pages";
    std::ifstream m(dir / ".generated");
    std::string line;
    // A missing marker file, or one for another count, means the folder must be written again. The
    // marker knows only the count, so after a change to the page text the folder has to be deleted
    // by hand.
    const bool fresh = !std::getline(m, line) || line != marker;
    // Clears everything, or pages of an earlier, larger web would stay behind and be compiled and
    // searched too.
    if (fresh) fs::remove_all(dir);
    for (std::size_t i = 0; i < count; ++i) {
        // The text is made even when the files are already there, because the indexing runs read
        // it from memory.
        web.pages.push_back(page(words, i, count));
        web.bytes += static_cast<std::int64_t>(web.pages.back().size());
        if (!fresh) continue;
        // A hundred pages to a folder: page 1234 becomes s12/p1234.htm.
        const fs::path p =
            dir / ("s" + std::to_string(i / 100)) / ("p" + std::to_string(i) + ".htm");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << web.pages.back();
    }
    if (fresh) {
        std::ofstream(dir / "index.htm") << "<HTML><BODY>Start</BODY></HTML>\r\n";
        // Written last, so a run broken off halfway leaves no marker and the next one starts
        // afresh.
        std::ofstream(dir / ".generated") << marker << "\n";
    }
    return web;
}

// Returns the shortest run, the one least disturbed by other work on the machine. It is wall time,
// so work spread over several threads counts once.
double seconds(const std::function<void()>& run, int repeats = 3) {
    double best = 1e9;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

std::int64_t compile(const Web& web, const fs::path& work, bool index, unsigned jobs) {
    platform::QtGifConverter gifs;
    compiler::CompileRequest r;
    r.StartFile = web.dir / "index.htm";
    r.Program = work / "stub";
    // Each repeat overwrites the file of its kind. The last indexed one stays on disk for the
    // measurements of the stored index.
    r.Target = work / (index ? "indexed" : "plain");
    r.Jobs = jobs;
    r.Gifs = &gifs;
    // Collectors holds a bare pointer, so the indexer is declared out here to live until
    // compileWeb has returned; without an index none is made.
    std::optional<search::CompileIndexer> indexer;
    if (index) r.Collectors = {&indexer.emplace()};
    compiler::compileWeb(r);
    return static_cast<std::int64_t>(fs::file_size(r.Target));
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 10000;
    const fs::path work = fs::temp_directory_path() / "quillpost-bench-search";
    fs::create_directories(work);
    // A four-byte file takes the program's place, so the sizes compared are practically those of
    // the web alone.
    std::ofstream(work / "stub") << "stub";
    const Web web = generate(work / "web", count);
    // hardware_concurrency may return 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%zu pages, %.1f MB of HTML, %u cores\n\n", count, web.bytes / 1e6, cores);

    // One core: the text of every page, then text and index together.
    double s = seconds([&] {
        std::size_t n = 0;
        // Adding up the lengths keeps the extraction from being optimised away, and a total of 0
        // stops the benchmark rather than timing nothing.
        for (const auto& p : web.pages) n += search::extractPageText(p).body.size();
        if (n == 0) std::abort();
    });
    std::printf("%-44s %8.3f s %8.1f MB/s\n", "page text alone, 1 core", s, web.bytes / 1e6 / s);
    std::size_t image = 0;
    s = seconds([&] {
        // Each repeat starts an empty index, so none gains from the one before.
        search::SearchIndex index;
        for (std::size_t i = 0; i < web.pages.size(); ++i)
            index.add(std::to_string(i), search::extractPageText(web.pages[i]));
        image = index.image().size();
    });
    std::printf("%-44s %8.3f s %8.1f MB/s  (image %.2f MB)\n",
                "indexing (text, index, image), 1 core", s, web.bytes / 1e6 / s, image / 1e6);

    // The compile's indexer alone, fed the pages as fast as it takes them.
    for (unsigned jobs : {cores, 4u}) {
        std::size_t entry = 0;
        s = seconds([&] {
            search::CompileIndexer indexer(jobs);
            for (std::size_t i = 0; i < web.pages.size(); ++i)
                indexer.addPage(std::to_string(i), std::span(reinterpret_cast<const std::uint8_t*>(
                                                                 web.pages[i].data()),
                                                             web.pages[i].size()));
            // Finishing and writing the block are inside the timed run, so the figure covers the
            // whole way from pages to stored entry.
            platform::MemoryStream block;
            indexer.finish({})->writeBlock(block);
            entry = block.bytes().size();
        });
        std::printf("%-44s %8.3f s %8.1f MB/s  (entry %.2f MB)\n",
                    ("compile's indexer alone, " + std::to_string(jobs) + " threads").c_str(), s,
                    web.bytes / 1e6 / s, entry / 1e6);
    }

    // Compiles on every core and on four, with and without the index.
    for (unsigned jobs : {cores, 4u}) {
        std::int64_t plainSize = 0, indexedSize = 0;
        const double plain = seconds([&] { plainSize = compile(web, work, false, jobs); });
        const double indexed = seconds([&] { indexedSize = compile(web, work, true, jobs); });
        std::printf("compile, %2u threads: %.3f s without the index, %.3f s with (%.2fx), "
                    "%.1f MB and %.1f MB\n",
                    jobs, plain, indexed, indexed / plain, plainSize / 1e6, indexedSize / 1e6);
    }

    // The stored index beside the pages' own blocks.
    platform::FileStream file((work / "indexed").string(), platform::FileStream::Mode::Read);
    // Opens the file left by the last compile with an index, the one on four threads. The queries
    // below read through this reader too.
    store::WebReader reader(file);
    std::int64_t pageBlocks = 0, indexBlock = 0;
    // Def.Size is taken for both sums, so the index and the pages are compared as stored; entries
    // of other kinds count in neither.
    for (const auto& e : reader.directory()) {
        if (e.name == store::SearchIndexEntry)
            indexBlock = e.def.Size;
        else if (search::isPageName(e.name))
            pageBlocks += e.def.Size;
    }
    std::printf("stored index %.2f MB, pages' blocks %.2f MB: %.1f%%\n\n", indexBlock / 1e6,
                pageBlocks / 1e6, 100.0 * indexBlock / pageBlocks);

    // Queries: the first after opening expands and opens the index.
    search::StorePages pages(reader);
    std::vector<std::pair<std::string, std::string>> cases;
    {
        Words w; // the same vocabulary: ranks 0 (most common), 50, 2000, 20000
        auto utf8 = [](const std::string& s) { return platform::utf8FromWindows1252(s); };
        cases = {{"common word", utf8(w.word(0))},
                 {"middling word", utf8(w.word(50))},
                 {"rare word", utf8(w.word(2000))},
                 {"very rare word", utf8(w.word(20000))},
                 {"two words", utf8(w.word(10)) + " " + utf8(w.word(300))},
                 {"phrase of two", "\"" + utf8(w.word(0)) + " " + utf8(w.word(1)) + "\""},
                 {"prefix", utf8(w.word(40)).substr(0, 3) + "*"},
                 {"entity word", "cafe"}};
    }
    // storedIndex is called inside the timed run, so each of the five repeats opens the index
    // anew. cases[2] is the rare word.
    double first = seconds(
        [&] {
            auto index = search::storedIndex(reader);
            index->search(cases[2].second, 20, pages);
        },
        5);
    std::printf("%-44s %8.2f ms\n", "open (expand, deserialise) + first query", first * 1e3);
    // Opened once outside the timing, so the figures below are for searching alone.
    auto index = search::storedIndex(reader);
    for (const auto& [what, query] : cases) {
        std::size_t hits = 0;
        const double q = seconds([&] { hits = index->search(query, 20, pages).size(); }, 7);
        std::printf("query, %-37s %8.2f ms  (%zu hits) %s\n", what.c_str(), q * 1e3, hits,
                    query.c_str());
    }

    // The floor a user compares with: grep reading every file.
    const double grep = seconds([&] {
        // The same word as the "rare word" query, here in the code page of the files that grep
        // reads.
        const std::string cmd =
            "grep -ril '" + Words().word(2000) + "' '" + web.dir.string() + "' >/dev/null";
        // Negative only when no shell could be started; grep's own status for no match is positive
        // and does not stop the benchmark.
        if (std::system(cmd.c_str()) < 0) std::abort();
    });
    std::printf("%-44s %8.2f ms\n", "grep -ril WORD over the folder", grep * 1e3);
    return 0;
}
