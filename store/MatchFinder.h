#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // anywhere up to 16 bytes past the end of a string.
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
    // The commoner removals, of nodes with at most one child or in no tree,
    // inline: they cost less than the call.
    void remove(int p) {
        if (parent_[p] == Nil) return;
        int left = links_[p].child[0], right = links_[p].child[1];
        if (!((left | right) & Nil)) return removeTwo(p);
        // At most one child, which takes p's place (the empty link is Nil).
        int q = left ^ right ^ Nil;
        relink(p, q, share_[q]);
    }

    // The tree a position belongs in, by its first three bytes.
    int tree(int pos) const { return trees(pos).first; }
    // The trees of pos and pos + 1, from one read of four bytes (the spare
    // bytes past the mirror cover the last): byte k of x ^ x >> 4 holds in
    // its low half the hash of bytes k and k + 1.
    std::pair<int, int> trees(int pos) const {
        std::uint32_t w;
        std::memcpy(&w, &text_[pos], 4);
        std::uint32_t x = w ^ (w >> 8);
        x ^= x >> 4;
        return {static_cast<int>((w & 0xff) | (x & 0xf00)),
                static_cast<int>((w >> 8 & 0xff) | (x >> 8 & 0xf00))};
    }
    // Inserts r and then r2, given their trees, at once: for positions whose
    // insertions do not touch each other's trees (the caller makes sure).
    // Without `wanted` the matches are not worked out (nor returned): the
    // trees change all the same.
    std::pair<Match, Match> insertPair(int r, int tree, int r2, int tree2, bool wanted);

private:
    static constexpr int Trees = 4096;

    // A walk down one tree: r is being placed below p, c is the next node.
    struct Descent {
        unsigned r, p, c;
        std::size_t length = 0; // bytes r shares with p
        std::size_t share = 0;  // bytes c shares with p
        std::size_t best = 0;   // best match met, as length * N + N - 1 - distance
        unsigned back = 0;      // N - r: a node plus this, mod N, is N - distance
    };
    Descent start(int r, int tree);
    template <bool Scored>
    void step(Descent& d);
    template <bool Scored>
    std::pair<Match, Match> descendPair(int r, int tree, int r2, int tree2);
    Match finish(const Descent& d);

    int commonPrefix(int a, int b, int from) const;
    int longCommonPrefix(int a, int b, int from) const;
    // commonPrefix for strings that mostly part within 8 bytes of the floor.
    std::size_t sharedFrom(int a, int b, std::size_t known) const {
        std::uint64_t x, y;
        std::memcpy(&x, text_.data() + a + known, 8);
        std::memcpy(&y, text_.data() + b + known, 8);
        std::uint64_t d = x ^ y;
        std::size_t share = known + static_cast<std::size_t>(std::countr_zero(d)) / 8;
        if (d == 0) share = static_cast<std::size_t>(commonPrefix(a, b, static_cast<int>(known) + 8));
        return std::min<std::size_t>(share, F);
    }
    void setShare(int node, int parent, std::size_t known) {
        // No branch on the cases: the empty link reads the bytes mirrored past
        // the window and a root's marker, masked, some window bytes, to no
        // purpose.
        std::size_t share = sharedFrom(node, parent & (N - 1), known);
        share_[node] = static_cast<std::uint8_t>(parent < N ? share : 0);
    }
    void removeTwo(int p);
    // Puts q, which shares qUp bytes with p, in p's place.
    void relink(int p, int q, std::size_t qUp) {
        int up = parent_[p];
        parent_[q] = static_cast<std::uint16_t>(up);
        replaceChild(up, p, q);
        parent_[p] = Nil;
        setShare(q, up, std::min<std::size_t>(qUp, share_[p]));
    }
    void replaceChild(int parent, int oldChild, int newChild) {
        // The link is in the parent or among the roots; both are written,
        // without a branch, the unneeded write going to a spare slot.
        bool root = parent > N;
        Links& u = links_[root ? Nil : parent];
        u.child[u.child[1] == oldChild] = static_cast<std::uint16_t>(newChild);
        roots_[root ? parent - N - 1 : Trees] = static_cast<std::uint16_t>(newChild);
    }

    struct Links {
        std::uint16_t child[2]; // left, right
    };

    std::array<std::uint8_t, N + F - 1 + 16 + 64> text_{};
    // N is the empty link. A root's parent is N + 1 + its tree. What a
    // descent reads, the links and the shares (bytes shared with the
    // parent, unused for roots), sits in dense arrays of its own, apart from
    // the parents and the roots: with the window, three quarters of a 32 KB
    // first-level cache.
    std::array<Links, N + 1> links_;
    std::array<std::uint8_t, N + 1> share_;
    std::array<std::uint16_t, N + 1> parent_;
    // Writes meant for no root go to one spare root slot, and those meant for
    // no node to the empty link's node, whose fields nothing relies on.
    std::array<std::uint16_t, Trees + 1> roots_;
};

} // namespace store
