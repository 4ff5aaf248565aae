#pragma once

#include "store/Compress.h"

#include <cstdint>
#include <span>
#include <vector>

namespace search {

// The id of the index entry's block: the block format's custom method, coded
// with zlib. An index is an image of varints that our LZH codes no smaller
// than zlib's fastest level, which codes four times and expands three times
// as fast. Readers that know nothing of the index never expand its entry.
inline constexpr const char* IndexCodecId = "ZLB";

// A plain image coded as one zlib stream at the fastest level, and the
// block format's checksum of plain bytes.
std::vector<std::uint8_t> deflated(std::span<const std::uint8_t> plain);
std::uint32_t sumOf(std::span<const std::uint8_t> bytes);

// Expands one zlib stream that must give exactly `size` bytes and take all
// of `coded`, else raises EBadChecksum. The output grows as it comes, so a
// size a block states costs memory only as far as its data fills it.
std::vector<std::uint8_t> inflatedExactly(std::span<const std::uint8_t> coded, std::size_t size);

// Lets a compressor code (method cmCustom) and expand such blocks, and
// expand the paged blocks of PagedIndex.h.
void useIndexCodec(store::TCompress& compressor);

// The index image as the block of its entry.
std::vector<std::uint8_t> indexBlock(const std::vector<std::uint8_t>& image);

// The entry of an index in parts holds their images one after the other
// behind a table of their sizes. Each part is coded on its own (on the
// thread that built it) and the block holds the codes one after the other.
struct CodedImage {
    std::vector<std::uint8_t> code; // one zlib stream
    std::uint64_t size = 0;
    std::uint32_t sum = 0;
};
CodedImage codeImage(std::span<const std::uint8_t> image);
std::vector<std::uint8_t> indexBlock(const std::vector<CodedImage>& parts);

// The images of the parts of an expanded index entry; a single image, as
// webs compiled before indexes came in parts hold, is one part. Raises
// EIndexUnreadable when the table does not fit the entry.
std::vector<std::span<const std::uint8_t>> partImages(std::span<const std::uint8_t> entry);

} // namespace search
