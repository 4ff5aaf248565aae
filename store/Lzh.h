#pragma once

#include "store/BlockIO.h"

#include <cstdint>

namespace store {

// LZHUF coding (LZSS over a 4096-byte space-filled window, matches of 3 to
// 60 bytes, adaptive Huffman symbols and a fixed prefix code for positions).

void lzhEncode(BlockReader& in, BlockWriter& out);

// Produces exactly `size` bytes. Returns false when the coded data ran out
// first: a well-formed block never needs bits beyond its last byte.
bool lzhDecode(BlockReader& in, BlockWriter& out, std::int64_t size);

// The most bytes `codedBytes` of LZH data can expand to (a 60-byte match
// costs at least 10 bits).
std::int64_t lzhExpansionBound(std::int64_t codedBytes);

} // namespace store
