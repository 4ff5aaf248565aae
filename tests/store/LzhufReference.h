#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The 1988 LZHUF coder (N 4096, F 60, threshold 2, space-filled window) as it
// was written for speed then: binary search trees of the window's strings,
// an adaptive Huffman tree walked one node per bit, codes packed through a
// small bit buffer (32 bits here, as codes outgrow 16) and positions decoded
// by table. Kept apart from the store's codec so each can check the other,
// and run beside it in the store benchmark, whose goals are stated against
// it.
namespace lzhuf {

// How the window positions are spread over search trees: by their first byte
// as in 1988, or over 4096 trees by a 12-bit key of the first three bytes as
// the store's coder does. The tree choice alters which of several equally
// long matches is met first, so only the keyed coder writes the store's bytes.
enum class Trees { FirstByte, Keyed };

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& input,
                                 Trees trees = Trees::FirstByte);
// Expands `coded` to `size` bytes; missing input reads as zero bits, as the
// classic decoder did at end of file.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& coded, std::size_t size);

} // namespace lzhuf
