#pragma once

#include "store/BitStream.h"

#include <array>
#include <cstdint>

namespace store {

// The adaptive Huffman model of LZHUF: 314 symbols (256 literals and the
// match lengths 3 to 60), a 627-node tree kept in frequency order, halved and
// rebuilt when the root count reaches 0x8000.
//
// A model either encodes or decodes. Either way it counts each symbol during
// the next call, in the same walk that codes the next symbol: the two chains
// of dependent loads then overlap, and one loop exit serves both.
class AdaptiveHuffman {
public:
    static constexpr int Symbols = 314;
    static constexpr int Nodes = 2 * Symbols - 1;
    static constexpr int Root = Nodes - 1;

    AdaptiveHuffman();

    void encode(int symbol, BitWriter& out);
    int decode(BitReader& in);

private:
    // A leaf's link: Leaf + 2 * symbol. Its own two son_ entries point back
    // at it, so a walk that has reached a leaf stays there whatever the bits.
    static constexpr unsigned Leaf = Nodes;
    // Past the root: a node whose count is scratch and whose parent is
    // itself, so a counting walk that has passed the root stays there.
    static constexpr unsigned Done = Nodes + 2 * Symbols;

    void update(unsigned symbol);
    // One step of a count that runs beside a walk of this call: counts node
    // u, noting in `stale` a swap of an entry the walk has read, and returns
    // the node to count next.
    std::size_t count(std::size_t u, std::uint32_t call, bool& stale);
    // Whether the walk of this call has read entry a or b: both are looked
    // at, without a branch.
    bool walked(std::size_t a, std::size_t b, std::uint32_t call) const {
        return static_cast<int>(stamp_[a] == call) | static_cast<int>(stamp_[b] == call);
    }
    // The path of a symbol's leaf up to the root, the root end in the high
    // bits; length 0 for a path too long to return.
    struct Code {
        std::uint64_t bits = 0;
        int length = 0;
    };
    Code path(unsigned symbol) const;
    void put(unsigned symbol, BitWriter& out) const;
    // Moves node c, whose count has just become k, behind the last node of a
    // smaller count; returns the node it now occupies.
    unsigned swapUp(unsigned c, unsigned k);
    // Exchanges the subtrees at c and l, l taking count k; with l == c,
    // sets the count only.
    void swap(unsigned c, unsigned l, unsigned k);
    void rebuild();
    // Decodes without counting.
    unsigned walk(BitReader& in) const;

    // Finds the last node after c whose count is below k.
    unsigned lastBelow(unsigned c, unsigned k) const;

    // Counts, in ascending order by node; the root never exceeds 0x8000, and
    // the entries from Nodes on are sentinels larger than any count, enough
    // for a 16-wide search from the root. Done's count is scratch: a count
    // idling there may wrap, but never passes the sentinel after it, so it
    // never swaps.
    std::array<std::uint16_t, Done + 2> freq_;
    // Parent of each node and of each leaf link (the odd links are spare
    // slots), and Done's, itself. Unsigned indices load straight into address
    // registers.
    std::array<std::uint16_t, Done + 1> parent_;
    // Lower child of each internal node or the link of a leaf; then the leaf
    // links' own entries.
    std::array<std::uint16_t, Leaf + 2 * Symbols> son_;
    // The call that last read each entry while coding ahead of a count: a
    // son_ entry when decoding, a node the walk reached when encoding. A
    // swap of such an entry means the walk must be repeated.
    std::array<std::uint32_t, Done + 1> stamp_{};
    std::uint32_t call_ = 0;
    // The symbol coded last, not yet counted; -1 if none.
    int pending_ = -1;
    // Encoding: the node of that symbol's leaf, which the count starts from
    // sooner than from the symbol.
    std::size_t pendingLeaf_ = 0;
};

} // namespace store
