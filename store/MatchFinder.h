#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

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
    // F-byte comparisons never wrap; spare bytes allow reads of 64 bytes from
    // any point short of the end of a string.
    std::uint8_t* text() { return text_.data(); }
    void store(int pos, std::uint8_t byte) {
        text_[pos] = byte;
        if (pos < F - 1) text_[pos + N] = byte;
    }

    // The best earlier string for a position: length 0 when none of 3 bytes
    // or more; the distance is less one, as the position code sends it.
    struct Match {
        int length = 0;
        int distance = 0;
    };

    // Adds position r and returns its best match.
    Match insert(int r);
    void remove(int p);

    // The tree a position belongs in, by its first three bytes.
    int tree(int pos) const {
        int x = text_[pos + 1] ^ text_[pos + 2];
        return text_[pos] + 256 * ((x ^ (x >> 4)) & 15);
    }
    // Inserts r and then r2, given their trees, at once: for positions whose
    // insertions do not touch each other's trees (the caller makes sure).
    std::pair<Match, Match> insertPair(int r, int tree, int r2, int tree2);

private:
    static constexpr int Trees = 4096;

    // A walk down one tree: r is being placed below p, c is the next node.
    struct Descent {
        unsigned r, p, c;
        bool greater = true;    // r lies to the right of p
        std::size_t length = 0; // bytes r shares with p
        std::size_t best = 0;   // best match met, as length * N + N - 1 - distance
        unsigned back = 0;      // N - r: a node plus this, mod N, is N - distance
    };
    Descent start(int r, int tree);
    void step(Descent& d);
    Match finish(const Descent& d);

    int commonPrefix(int a, int b, int from) const;
    int longCommonPrefix(int a, int b, int from) const;
    std::size_t sharedFrom(int a, int b, std::size_t known) const;
    void setShare(int node, int parent, std::size_t known);
    void replaceChild(int parent, int oldChild, int newChild);

    struct Node {
        std::uint16_t child[2]; // left, right
        std::uint16_t parent;
        std::uint16_t share; // bytes shared with the parent (unused for roots)
    };

    std::array<std::uint8_t, N + F - 1 + 8 + 64> text_{};
    // N is the empty link. A root's parent is N + 1 + its tree; the roots
    // sit apart, densely, so the nodes alone fit the first-level cache.
    std::array<Node, N + 1> nodes_;
    // Writes meant for no root go to one spare root slot, and those meant for
    // no node to the empty link's node, whose fields nothing relies on.
    std::array<std::uint16_t, Trees + 1> roots_;
};

} // namespace store
