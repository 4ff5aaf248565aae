#pragma once

#include "store/Compress.h"

#include <cstdint>
#include <vector>

namespace search {

// The id of the index entry's block: the block format's custom method, coded
// with zlib. An index is an image of varints that our LZH codes no smaller
// than zlib's fastest level, which codes four times and expands three times
// as fast. Readers that know nothing of the index never expand its entry.
inline constexpr const char* IndexCodecId = "ZLB";

// Lets a compressor code (method cmCustom) and expand such blocks.
void useIndexCodec(store::TCompress& compressor);

// The index image as the block of its entry.
std::vector<std::uint8_t> indexBlock(const std::vector<std::uint8_t>& image);

} // namespace search
