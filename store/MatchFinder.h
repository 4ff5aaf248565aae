#pragma once

#include <array>
#include <cstdint>

namespace store {

// The LZH window and its match finder: every window position sits in one of
// 4096 binary search trees, chosen by a 12-bit key of its first three bytes
// and ordered by the 60-byte string starting there. Each node remembers how
// many leading bytes it shares with its parent, so a descent compares only
// the bytes it does not already know. The choices here (longest match, then
// smallest distance, full-length matches replacing the old node) fix the
// bytes the encoder writes.
class MatchFinder {
public:
    static constexpr int N = 4096; // window size
    static constexpr int F = 60;   // longest match
    static constexpr int Nil = N;

    MatchFinder();

    // The window, with the first F - 1 bytes mirrored past its end so that
    // F-byte comparisons never wrap; a few spare bytes allow 8-byte reads.
    std::uint8_t* text() { return text_.data(); }
    void store(int pos, std::uint8_t byte) {
        text_[pos] = byte;
        if (pos < F - 1) text_[pos + N] = byte;
    }

    // Adds position r; afterwards matchLength() and matchDistance() describe
    // the best earlier string (length 0 when none of 3 bytes or more).
    void insert(int r);
    void remove(int p);

    int matchLength() const { return matchLength_; }
    // Distance minus one, as the position code sends it.
    int matchDistance() const { return matchDistance_; }

private:
    static constexpr int Trees = 4096;

    int key(int pos) const {
        int x = text_[pos + 1] ^ text_[pos + 2];
        return text_[pos] + 256 * ((x ^ (x >> 4)) & 15);
    }
    int commonPrefix(int a, int b, int from) const;
    void setShare(int node);
    void replaceChild(int parent, int oldChild, int newChild);

    struct Node {
        std::uint16_t child[2]; // left, right
        std::uint16_t parent;
        std::uint16_t share; // bytes shared with the parent (unused for roots)
    };

    std::array<std::uint8_t, N + F - 1 + 8> text_{};
    // N is the empty link. A root's parent is N + 1 + its tree; the roots
    // sit apart, densely, so the nodes alone fit the first-level cache.
    std::array<Node, N + 1> nodes_;
    std::array<std::uint16_t, Trees> roots_;
    int matchLength_ = 0;
    int matchDistance_ = 0;
};

} // namespace store
