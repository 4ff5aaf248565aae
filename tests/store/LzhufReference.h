#pragma once

#include <cstdint>
#include <vector>

// A plain rendering of the 1988 LZHUF coder (N 4096, F 60, threshold 2,
// space-filled window, 256 trees keyed by the first byte), kept apart from the
// store's codec so each can check the other. Bit output is not limited to
// 16-bit codes.
namespace lzhuf {

// How the window positions are spread over search trees: by their first byte
// as in 1988, or over 4096 trees by a 12-bit key of the first three bytes as
// the store's coder does. The tree choice alters which of several equally
// long matches is met first, so only the keyed coder writes the store's bytes.
enum class Trees { FirstByte, Keyed };

// longestCode, when given, receives the longest Huffman code sent, in bits.
std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& input, int* longestCode = nullptr,
                                 Trees trees = Trees::FirstByte);
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& coded, std::size_t size);

} // namespace lzhuf
