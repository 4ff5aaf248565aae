#pragma once

#include "store/BlockIO.h"

#include <cstdint>

namespace store {

// Run-length coding: the escape byte 0x94 followed by n (3..255) repeats the
// byte before it n - 1 more times; 0x94 0x00 stands for 0x94 itself.
void rleEncode(BlockReader& in, BlockWriter& out);

// Produces exactly `size` bytes; false when the coded data ran out first.
bool rleDecode(BlockReader& in, BlockWriter& out, std::int64_t size);

std::int64_t rleExpansionBound(std::int64_t codedBytes);

} // namespace store
