#pragma once

#include <cstdint>
#include <vector>

// A plain rendering of the 1988 LZHUF coder (N 4096, F 60, threshold 2,
// space-filled window, 256 trees keyed by the first byte), kept apart from the
// store's codec so each can check the other. Bit output is not limited to
// 16-bit codes.
namespace lzhuf {

// longestCode, when given, receives the longest Huffman code sent, in bits.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& input,
                                 int* longestCode = nullptr);
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& coded, std::size_t size);

} // namespace lzhuf
