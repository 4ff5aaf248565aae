/*
 * Builds a search index from a source's pages, and opens the one stored in a compiled web by
 * expanding its entry in memory and cutting it into part images.
 */
#include "search/WebIndex.h"

#include "search/IndexCodec.h"
#include "search/PageSource.h"
#include "search/SearchError.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"

namespace search {

SearchIndex indexPages(PageSource& pages, SearchIndex::Kind kind, const IndexProgress& progress) {
    SearchIndex index(kind);
    const std::vector<std::string> names = pages.names();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (progress && !progress(i, names.size())) throw ESearchError("Indexing was stopped.");
        // A page without html is left out of the index but still counts as done.
        if (auto html = pages.html(names[i])) index.add(names[i], extractPageText(*html));
    }
    // The answer is ignored here, as nothing is left to stop.
    if (progress) progress(names.size(), names.size());
    return index;
}

std::optional<SearchIndex> storedIndex(store::WebReader& web) {
    const int entry = web.FindEntry(store::SearchIndexEntry);
    if (entry < 0) return std::nullopt;
    platform::MemoryStream image;
    // The reader's compressor learns the index's codec for this one entry.
    store::TCompress& compressor = web.compressor();
    // The compressor belongs to the reader, so it is put back on success and on failure alike;
    // otherwise later entries would be expanded with the index's codec.
    const store::TCompress plain = compressor;
    useIndexCodec(compressor);
    try {
        web.ExpandEntry(entry, image);
        compressor = plain;
    } catch (const platform::Exception& e) {
        compressor = plain;
        throw EIndexUnreadable(e.what());
    }
    return SearchIndex::fromImages(partImages(image.bytes()));
}

} // namespace search
