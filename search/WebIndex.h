#pragma once

#include "search/PageAccess.h"
#include "search/SearchIndex.h"

#include <functional>
#include <optional>

namespace store {
class WebReader;
}

namespace search {

class FolderPages;
class PageSource;

// Told how many pages are done of how many; returns false to stop, which
// makes the indexing raise ESearchError.
using IndexProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Reads and indexes every page of a source.
SearchIndex indexPages(PageSource& pages, SearchIndex::Kind kind,
                       const IndexProgress& progress = {});

// Indexes the pages of a web folder as the compiler does, reading and
// splitting them on `threads` threads at once and indexing them in parts:
// a search-only index, held in memory. The pages it cannot read are those
// `pages` reports.
SearchIndex indexFolder(FolderPages& pages, unsigned threads, const IndexProgress& progress = {});

// The index stored in a compiled web, read where it lies in the web (whose
// reader must outlive it), or expanded into memory as webs compiled before
// keep it; none when the web was compiled without one. A damaged index
// raises EIndexUnreadable, when it is opened or when a search meets the
// damage.
std::optional<SearchIndex> storedIndex(store::WebReader& web);

// The index a reader of a compiled web searches. The stored index holds no
// protected page, so that no reader learns a word of one without its
// library; the protected pages `granted` opens are indexed here, on the
// reader's machine, and searched together with it. Without a stored index,
// every page the reader may open is indexed here. A damaged stored index
// raises EIndexUnreadable.
SearchIndex readerIndex(store::WebReader& web, const AccessCheck& granted,
                        const IndexProgress& progress = {});

// True when readerIndex only opens the stored index: the web has one and
// `granted` opens none of its protected pages.
bool readerIndexIsStored(store::WebReader& web, const AccessCheck& granted);

} // namespace search
