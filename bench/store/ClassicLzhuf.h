#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The 1988 LZHUF coder as it was written for speed then: 256 binary search
// trees keyed by the first byte, an adaptive Huffman tree walked one node per
// bit, codes packed through a small bit buffer and positions decoded by table.
// Our store's goals are stated against it, so the benchmark runs it beside our
// codec. The coded bits are those of the store's LZH data without its header:
// each decodes the other's, though the encoders may pick different ones of
// several equally long matches.
namespace classic {

std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& input);
// Expands `coded` to `size` bytes; missing input reads as zero bits, as the
// classic decoder did at end of file.
std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& coded, std::size_t size);

} // namespace classic
