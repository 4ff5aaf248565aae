#pragma once

#include "store/BitStream.h"

#include <array>
#include <cstdint>

namespace store {

// The adaptive Huffman model of LZHUF: 314 symbols (256 literals and the
// match lengths 3 to 60), a 627-node tree kept in frequency order, halved and
// rebuilt when the root count reaches 0x8000.
class AdaptiveHuffman {
public:
    static constexpr int Symbols = 314;
    static constexpr int Nodes = 2 * Symbols - 1;
    static constexpr int Root = Nodes - 1;

    AdaptiveHuffman();

    void encode(int symbol, BitWriter& out);
    int decode(BitReader& in);

private:
    void update(unsigned symbol);
    void rebuild();

    // Finds the last node after c whose count is below k.
    unsigned lastBelow(unsigned c, unsigned k) const;

    // Counts, in ascending order by node; the root never exceeds 0x8000, and
    // the entries from Nodes on are sentinels larger than any count, enough
    // for an 8-wide search from the root.
    std::array<std::uint16_t, Nodes + 8> freq_;
    // Parent of each node; entries from Nodes on are the parents of leaves.
    // Unsigned indices load straight into address registers.
    std::array<std::uint16_t, Nodes + Symbols> parent_;
    // Lower child of each internal node, or Nodes + symbol for a leaf.
    std::array<std::uint16_t, Nodes> son_;
};

} // namespace store
