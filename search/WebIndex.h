#pragma once

#include "search/SearchIndex.h"

#include <functional>
#include <optional>

namespace store {
class WebReader;
}

namespace search {

class PageSource;

// Told how many pages are done of how many; returns false to stop, which
// makes the indexing raise ESearchError.
using IndexProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Reads and indexes every page of a source.
SearchIndex indexPages(PageSource& pages, SearchIndex::Kind kind,
                       const IndexProgress& progress = {});

// The index stored in a compiled web, expanded and opened in memory; none
// when the web was compiled without one. A damaged index raises
// EIndexUnreadable.
std::optional<SearchIndex> storedIndex(store::WebReader& web);

} // namespace search
