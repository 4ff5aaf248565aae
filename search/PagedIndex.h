#pragma once

#include "platform/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace search {

// The stored index entry of this version, id "ZPG" under the block format's
// custom method: every part's database image coded with zlib one database
// page at a time, behind a table of the parts. A search reads and expands
// only the pages its statements touch, where they lie in the web, instead of
// expanding the whole index first; coding pages one by one costs about 6%
// of the entry's size against one stream.
//
// After the block header: the magic "QPSXPGZ1", the table's plain and coded
// sizes (8 bytes each) and the table as one zlib stream, then the codes of
// every part's pages in order. The table holds the number of parts (4 bytes)
// and for each its image size (8), page size (4), number of pages (4) and of
// rows (4), each page's coded size (4 each) and each row's page length (4
// each, by row id from 1, 0 for none), little-endian.
inline constexpr std::string_view PagedIndexId = "ZPG";

// One part as coded by the compile.
struct CodedPart {
    std::uint64_t imageSize = 0;
    std::uint32_t pageSize = 0;
    std::vector<std::uint32_t> codeSizes; // per database page
    std::vector<std::uint32_t> lengths;   // per row id, from 1
    std::uint32_t sum = 0;                // of the image's bytes
    std::uint64_t codedSize() const;
};

// Codes a database image page by page, appending the codes to `codes`.
CodedPart codePages(std::span<const std::uint8_t> image, std::vector<std::uint32_t> lengths,
                    std::vector<std::uint8_t>& codes);

// Writes the whole block at the stream's position; `writeCodes(i, out)`
// writes part i's codes, as codePages made them.
void writePagedBlock(platform::Stream& out, const std::vector<CodedPart>& parts,
                     const std::function<void(std::size_t, platform::Stream&)>& writeCodes);

// Whether the block at `offset` of the web is a paged index.
bool isPagedBlock(platform::Stream& web, std::int64_t offset, std::int64_t size);

// Expands the block's data after its header (`size` bytes of `source`)
// into its table and its images one after the other, as the block format's
// custom method would, summing them into `checksum`.
void expandPagedBlock(platform::Stream& target, platform::Stream& source, std::int64_t size,
                      std::uint32_t& checksum);

// A stored part as a search reads it: a database image whose pages are
// expanded from the web on demand. The web's stream must outlive it and is
// read only by the thread that searches.
class StoredPart {
public:
    struct Layout {
        std::uint64_t imageSize = 0;
        std::uint32_t pageSize = 0;
        std::vector<std::int64_t> codeStarts; // in the web, one more than pages
        std::vector<std::uint32_t> lengths;
    };
    // `owner`, when given, is the stream `web` itself, kept while the part is.
    StoredPart(platform::Stream& web, Layout layout, std::shared_ptr<platform::Stream> owner = {})
        : web_(web), owner_(std::move(owner)), layout_(std::move(layout)) {}

    std::uint64_t size() const { return layout_.imageSize; }
    Layout layout() && { return std::move(layout_); }
    const std::vector<std::uint32_t>& lengths() const { return layout_.lengths; }
    // Fills `into` from the image at `offset`; false when damaged.
    bool read(std::uint64_t offset, std::span<std::uint8_t> into);

private:
    bool expand(std::size_t page);

    platform::Stream& web_;
    std::shared_ptr<platform::Stream> owner_;
    Layout layout_;
    std::size_t cached_ = SIZE_MAX; // the last page expanded
    std::vector<std::uint8_t> plain_, code_;
};

// The parts of the paged index in the block at `offset`; EIndexUnreadable
// when its table does not fit the block.
std::vector<std::shared_ptr<StoredPart>> storedParts(platform::Stream& web, std::int64_t offset,
                                                     std::int64_t size);
// The same of a block held in memory, which the parts keep.
std::vector<std::shared_ptr<StoredPart>> storedParts(std::vector<std::uint8_t> block);

} // namespace search
