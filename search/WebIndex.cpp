/*
 * Builds and opens the search indexes of web pages, for a folder on disk and for a compiled web.
 * Pages are read one after another through a PageSource, or a folder is spread over reader threads
 * that feed one CompileIndexer, whose finished block is then opened as stored parts. For a
 * compiled web the stored entry is looked up first, in its paged or its compressed form; protected
 * pages the reader may open are indexed separately and opened together with it. Platform failures
 * while the entry is read surface as EIndexUnreadable, and a progress callback that returns false
 * ends the indexing with ESearchError.
 */
#include "search/WebIndex.h"

#include "search/CompileIndexer.h"
#include "search/IndexCodec.h"
#include "search/PageSource.h"
#include "search/PagedIndex.h"
#include "search/SearchError.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace search {

namespace {

// Naming a library is enough to make a page protected, whatever its SecurityLevel.
bool isProtected(const store::TCompDef& def) {
    return !def.SecurityDLL.empty();
}

// `granted` asked once for each library and level: every check loads the
// library afresh.
AccessCheck remembered(const AccessCheck& granted) {
    // Held by shared_ptr so that copies of the returned function share one set of answers. Three
    // pages with the same library and level 2 cost one call of `granted`; level 3 costs another.
    auto known = std::make_shared<std::map<std::pair<std::string, std::int32_t>, bool>>();
    return [granted, known](const store::TCompDef& def) {
        auto [it, fresh] = known->try_emplace({def.SecurityDLL, def.SecurityLevel}, false);
        if (fresh) it->second = granted(def);
        return it->second;
    };
}

// The stored index of a web: its parts where they lie, or the entry of a web
// compiled before, expanded.
struct StoredEntry {
    // One form is filled per entry: `parts` for a paged block, `expanded` for a compressed one.
    std::vector<std::shared_ptr<StoredPart>> parts;
    std::vector<std::uint8_t> expanded;

    // Opened as one index with the images of further parts.
    SearchIndex open(std::vector<std::span<const std::uint8_t>> more = {}) const {
        std::vector<std::span<const std::uint8_t>> images;
        if (parts.empty()) images = partImages(expanded);
        images.insert(images.end(), more.begin(), more.end());
        return SearchIndex::fromParts(parts, images);
    }
};

// None when the web has no index.
std::optional<StoredEntry> storedEntry(store::WebReader& web) {
    const int entry = web.FindEntry(store::SearchIndexEntry);
    if (entry < 0) return std::nullopt;
    const store::TCompDef& def = web.directory()[static_cast<std::size_t>(entry)].def;
    try {
        // The block itself tells which form it has. A paged one is left in the web's stream, so
        // the reader must stay alive as long as the parts.
        if (isPagedBlock(web.stream(), def.Offset, def.Size))
            return StoredEntry{storedParts(web.stream(), def.Offset, def.Size), {}};
    } catch (const EIndexUnreadable&) {
        throw;
    } catch (const platform::Exception& e) {
        throw EIndexUnreadable(e.what());
    }
    // Webs compiled before hold the index as one block to expand.
    platform::MemoryStream image;
    // The reader's compressor learns the index's codec for this one entry.
    store::TCompress& compressor = web.compressor();
    // The copy is put back on success and on both failures below; otherwise the reader would go on
    // expanding its other entries with the index's codec.
    const store::TCompress plain = compressor;
    useIndexCodec(compressor);
    try {
        web.ExpandEntry(entry, image);
        compressor = plain;
    } catch (const platform::Exception& e) {
        compressor = plain;
        throw EIndexUnreadable(e.what());
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like damage, so callers have one exception type to
        // handle.
        compressor = plain;
        throw EIndexUnreadable("it does not fit in memory");
    }
    return StoredEntry{{}, image.take()};
}

} // namespace

// Progress is told before each page and once at the end: for 3 pages 0, 1, 2, then 3 of 3. The
// answer to the last call is not looked at. A page without HTML is skipped but still counted.
SearchIndex indexPages(PageSource& pages, SearchIndex::Kind kind, const IndexProgress& progress) {
    SearchIndex index(kind);
    const std::vector<std::string> names = pages.names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (progress && !progress(i, names.size())) throw ESearchError("Indexing was stopped.");
        if (auto html = pages.html(names[i])) index.add(names[i], extractPageText(*html));
    }
    if (progress) progress(names.size(), names.size());
    return index;
}

SearchIndex indexFolder(FolderPages& pages, unsigned threads, const IndexProgress& progress) {
    const std::vector<std::string> names = pages.names();
    // With 0 threads no reader would start, and the wait for `done` below would not end.
    threads = std::max(1u, threads);
    // A reader waits for this index: parts go on every thread, whatever
    // memory they take.
    CompileIndexer indexer(threads, CompileIndexer::PartBytes, threads);
    compiler::WorkerSlots slots(threads);
    indexer.start(slots);
    std::atomic<std::size_t> next = 0, done = 0;
    std::atomic<bool> stop = false;
    std::mutex failure;
    std::exception_ptr error;
    // Parts are cut in the order pages come, which does not matter to an
    // index that is only searched.
    std::vector<std::string> unread;
    const auto read = [&] {
        // Each reader has a FolderPages of its own, so its list of unreadable pages needs no lock
        // until it is merged at the end.
        FolderPages mine(pages.root());
        try {
            // `next++` gives each page to one reader. `done` also rises on `continue`, so an
            // unreadable page cannot keep the waiting loop from ending.
            for (std::size_t i; !stop && (i = next++) < names.size(); ++done) {
                std::unique_ptr<compiler::PageCollector::Kept> kept;
                {
                    // The slot covers reading and splitting only; it is given back before the page
                    // is handed to the indexer.
                    const compiler::WorkerSlots::Held slot(&slots);
                    const auto html = mine.html(names[i]);
                    if (!html) continue;
                    kept = indexer.keep(
                        names[i], std::span(reinterpret_cast<const std::uint8_t*>(html->data()),
                                            html->size()));
                }
                indexer.addPage(names[i], std::move(kept));
            }
        } catch (...) {
            // The first failure is kept for the calling thread, and `stop` makes the other readers
            // end after their current page.
            const std::lock_guard lock(failure);
            if (!error) error = std::current_exception();
            stop = true;
        }
        const std::lock_guard lock(failure);
        unread.insert(unread.end(), mine.unreadable().begin(), mine.unreadable().end());
    };
    {
        // The jthreads join at the end of this block, so `error` and `unread` can be read without
        // the lock after it.
        std::vector<std::jthread> readers;
        for (unsigned t = 0; t < threads; ++t) readers.emplace_back(read);
        // Progress is called from the calling thread alone, about every 20 ms, so the callback
        // need not be thread-safe.
        while (done < names.size() && !stop) {
            if (progress && !progress(done, names.size())) stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // A reader's failure sets `stop` too, so it is checked first; otherwise it would be reported
    // as a mere stop.
    if (error) std::rethrow_exception(error);
    if (stop) throw ESearchError("Indexing was stopped.");
    for (const std::string& name : unread) pages.html(name); // so the caller learns of them
    if (progress) progress(names.size(), names.size());
    platform::MemoryStream block;
    indexer.finish({})->writeBlock(block);
    return SearchIndex::fromParts(storedParts(block.take()), {});
}

std::optional<SearchIndex> storedIndex(store::WebReader& web) {
    const auto entry = storedEntry(web);
    if (!entry) return std::nullopt;
    return entry->open();
}

SearchIndex readerIndex(store::WebReader& web, const AccessCheck& granted,
                        const IndexProgress& progress) {
    const AccessCheck opens = remembered(granted);
    const auto stored = storedEntry(web);
    // With a stored index only protected pages that open are taken, as the others are in it
    // already. Without one, unprotected pages are taken as well.
    StorePages here(
        web, [&](const store::TCompDef& def) { return isProtected(def) ? opens(def) : !stored; });
    if (stored && here.names().empty()) return stored->open();
    SearchIndex index = indexPages(here, SearchIndex::Kind::Compact, progress);
    if (!stored) return index;
    const std::vector<std::uint8_t> image = index.image();
    return stored->open({image});
}

bool readerIndexIsStored(store::WebReader& web, const AccessCheck& granted) {
    if (web.FindEntry(store::SearchIndexEntry) < 0) return false;
    const AccessCheck opens = remembered(granted);
    // The test for a page name and a library comes first, so `opens` loads no library for other
    // entries.
    return std::none_of(web.directory().begin(), web.directory().end(), [&](const auto& entry) {
        return isPageName(entry.name) && isProtected(entry.def) && opens(entry.def);
    });
}

} // namespace search
