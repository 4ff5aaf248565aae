#include "search/WebIndex.h"

#include "search/IndexCodec.h"
#include "search/PageSource.h"
#include "search/PagedIndex.h"
#include "search/SearchError.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>

namespace search {

namespace {

bool isProtected(const store::TCompDef& def) {
    return !def.SecurityDLL.empty();
}

// `granted` asked once for each library and level: every check loads the
// library afresh.
AccessCheck remembered(const AccessCheck& granted) {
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
    const store::TCompress plain = compressor;
    useIndexCodec(compressor);
    try {
        web.ExpandEntry(entry, image);
        compressor = plain;
    } catch (const platform::Exception& e) {
        compressor = plain;
        throw EIndexUnreadable(e.what());
    } catch (const std::bad_alloc&) {
        compressor = plain;
        throw EIndexUnreadable("it does not fit in memory");
    }
    return StoredEntry{{}, image.take()};
}

} // namespace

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

std::optional<SearchIndex> storedIndex(store::WebReader& web) {
    const auto entry = storedEntry(web);
    if (!entry) return std::nullopt;
    return entry->open();
}

SearchIndex readerIndex(store::WebReader& web, const AccessCheck& granted,
                        const IndexProgress& progress) {
    const AccessCheck opens = remembered(granted);
    const auto stored = storedEntry(web);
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
    return std::none_of(web.directory().begin(), web.directory().end(), [&](const auto& entry) {
        return isPageName(entry.name) && isProtected(entry.def) && opens(entry.def);
    });
}

} // namespace search
