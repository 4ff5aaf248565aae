#include "store/AdaptiveHuffman.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace store {

namespace {

constexpr std::uint16_t RebuildAt = 0x8000;

} // namespace

AdaptiveHuffman::AdaptiveHuffman() {
    std::fill(freq_.begin(), freq_.end(), 0xffff);
    parent_.fill(0);
    for (unsigned i = 0; i < Symbols; ++i) {
        unsigned leaf = Leaf + 2 * i;
        freq_[i] = 1;
        son_[i] = static_cast<std::uint16_t>(leaf);
        son_[leaf] = son_[leaf + 1] = static_cast<std::uint16_t>(leaf);
        parent_[leaf] = static_cast<std::uint16_t>(i);
    }
    for (int i = 0, j = Symbols; j <= Root; i += 2, ++j) {
        freq_[j] = static_cast<std::uint16_t>(freq_[i] + freq_[i + 1]);
        son_[j] = static_cast<std::uint16_t>(i);
        parent_[i] = parent_[i + 1] = static_cast<std::uint16_t>(j);
    }
    parent_[Root] = Done;
    parent_[Done] = Done;
}

AdaptiveHuffman::Code AdaptiveHuffman::path(unsigned symbol) const {
    Code code;
    for (unsigned k = parent_[Leaf + 2 * symbol]; k != Root; k = parent_[k]) {
        code.bits |= static_cast<std::uint64_t>(k & 1) << code.length;
        if (++code.length == 56) return {}; // deeper than the halving ever lets a tree grow
    }
    return code;
}

void AdaptiveHuffman::put(unsigned symbol, BitWriter& out) const {
    if (Code code = path(symbol); code.length > 0) {
        out.put(code.bits, code.length);
        return;
    }
    // Too deep for one word: bit by bit, the root end first.
    std::array<std::uint8_t, Nodes> bits{};
    int depth = 0;
    for (unsigned n = parent_[Leaf + 2 * symbol]; n != Root; n = parent_[n]) bits[depth++] = n & 1;
    while (depth > 0) out.put(bits[--depth], 1);
}

inline std::size_t AdaptiveHuffman::count(std::size_t u, std::uint32_t call, bool& stale) {
    unsigned k = ++freq_[u];
    if (k > freq_[u + 1]) {
        std::size_t l = swapUp(static_cast<unsigned>(u), k);
        stale |= walked(u, l, call);
        u = l;
    }
    return parent_[u];
}

void AdaptiveHuffman::encode(int symbol, BitWriter& out) {
    const unsigned s = static_cast<unsigned>(symbol);
    if (pending_ < 0 || freq_[Root] == RebuildAt) {
        if (pending_ >= 0) update(static_cast<unsigned>(pending_));
        put(s, out);
        pending_ = symbol;
        pendingLeaf_ = parent_[Leaf + 2 * s];
        return;
    }
    // Walk this symbol's path (k) while counting the last one (u), on the
    // tree as the count leaves it when the count swaps nothing the walk has
    // reached. The walk stamps each node the moment it reads its number,
    // before the count's step of the same round can move it, and a swap of
    // a stamped node sends the walk round again on the counted tree. A node
    // swapped before the walk reaches it the walk reads as it ends up. Both
    // stay put once done.
    const std::uint32_t call = ++call_;
    std::uint64_t code = 0;
    unsigned length = 0;
    unsigned k = parent_[Leaf + 2 * s];
    std::size_t u = pendingLeaf_;
    stamp_[k] = call;
    bool stale = false;
    // The count's first step is at a leaf, where a swap is as likely as not:
    // swap without a branch, with itself when the next count is not smaller.
    {
        bool on = k < Root;
        code |= static_cast<std::uint64_t>(k & on);
        length += on;
        k = parent_[k];
        stamp_[k] = call;

        // Nodes after a leaf with its count form a run; most runs are
        // short, and single compares measure those sooner than a vector
        // search, which takes over past eight.
        unsigned o = freq_[u];
        std::size_t n = 0;
        for (unsigned i = 1; i <= 8; ++i) n += freq_[u + i] == o;
        std::size_t l = u + n;
        if (n == 8) [[unlikely]] l = lastBelow(static_cast<unsigned>(u + 8), o + 1);
        unsigned f = ++freq_[u];
        stale |= (l != u) & walked(u, l, call);
        swap(static_cast<unsigned>(u), static_cast<unsigned>(l), f);
        u = parent_[l];
    }
    for (;;) {
        bool on = k < Root;
        code |= static_cast<std::uint64_t>(k & on) << (length & 63);
        length += on;
        k = parent_[k];
        stamp_[k] = call;

        u = count(u, call, stale);
        if (k >= Root && u == Done) break;
    }
    if (stale || length > 56) [[unlikely]]
        put(s, out);
    else if (length > 0)
        out.put(code, static_cast<int>(length));
    pending_ = symbol;
    pendingLeaf_ = parent_[Leaf + 2 * s];
}

unsigned AdaptiveHuffman::walk(BitReader& in) const {
    // Walk with a local copy of the next bits; trees deeper than 32 levels
    // take the slow path.
    std::uint32_t bits = in.peek(32);
    int used = 0;
    std::size_t c = son_[Root];
    do {
        if (used == 32) {
            in.skip(used);
            bits = in.peek(32);
            used = 0;
        }
        // Choosing the array half by the bit keeps the add off the chain of
        // dependent loads.
        const std::uint16_t* half = son_.data() + (bits >> 31);
#if defined(__GNUC__)
        asm("" : "+r"(half)); // the compiler would fold the bit back into the index
#endif
        c = half[c];
        bits <<= 1;
        ++used;
    } while (c < Nodes);
    in.skip(used);
    return static_cast<unsigned>(c - Leaf) / 2;
}

int AdaptiveHuffman::decode(BitReader& in) {
    unsigned symbol;
    if (pending_ < 0 || freq_[Root] == RebuildAt) {
        if (pending_ >= 0) update(static_cast<unsigned>(pending_));
        symbol = walk(in);
    } else {
        // Decode the next symbol (c) while counting the last one (u). Both
        // walks stay put once done, so the loop runs without a branch on
        // either until both are. The decode reads the tree before the
        // count's swaps reach it; a swap of an entry it has read sends it
        // back to read the swapped tree. Entries swapped before it reads
        // them it reads as they end up.
        const std::uint32_t call = ++call_;
        std::uint32_t bits = in.peek(32);
        std::size_t c = son_[Root];
        std::size_t u = parent_[Leaf + 2 * static_cast<unsigned>(pending_)];
        std::size_t used = 0;
        bool stale = false;
        // The counting walk idles at Done until the decode ends.
        // The count's first step is at a leaf, where a swap is as likely as
        // not: swap without a branch, with itself when the next count is
        // not smaller.
        {
            unsigned bit = bits >> 31;
            used += c < Nodes;
            stamp_[c + bit] = call;
            c = son_[c + bit];
            bits <<= 1;

            unsigned k = ++freq_[u];
            std::size_t l = lastBelow(static_cast<unsigned>(u), k);
            stale |= (l != u) & walked(u, l, call);
            swap(static_cast<unsigned>(u), static_cast<unsigned>(l), k);
            u = parent_[l];
        }
        // Both walks end: the count at the root, the decode at a leaf even
        // when the bits run out, which the bit count then tells.
        for (;;) {
            unsigned bit = bits >> 31;
            used += c < Nodes;
            stamp_[c + bit] = call;
            const std::uint16_t* half = son_.data() + bit;
#if defined(__GNUC__)
            asm("" : "+r"(half));
#endif
            c = half[c];
            bits <<= 1;

            u = count(u, call, stale);
            if (c >= Nodes && u == Done) break;
        }
        if (used > 32 || stale) [[unlikely]] {
            // Deeper than 32 levels, or the decode read what the count
            // swapped: decode again.
            symbol = walk(in);
        } else {
            in.skip(static_cast<int>(used));
            symbol = static_cast<unsigned>(c - Leaf) / 2;
        }
    }
    pending_ = static_cast<int>(symbol);
    return static_cast<int>(symbol);
}

unsigned AdaptiveHuffman::lastBelow(unsigned c, unsigned k) const {
    // The counts ascend, so those below k after c form a run; measure it
    // sixteen at a time, which covers nearly every run in one go.
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi16(static_cast<short>(k));
    for (;;) {
        __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&freq_[c + 1]));
        __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&freq_[c + 9]));
        // Lanes where k <= count, i.e. where the run has ended.
        __m128i done = _mm_cmpeq_epi16(_mm_subs_epu16(key, f), _mm_setzero_si128());
        __m128i done2 = _mm_cmpeq_epi16(_mm_subs_epu16(key, g), _mm_setzero_si128());
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(done)) |
                        static_cast<unsigned>(_mm_movemask_epi8(done2)) << 16;
        if (mask != 0) return c + static_cast<unsigned>(std::countr_zero(mask)) / 2;
        c += 16;
    }
#else
    while (k > freq_[c + 1]) ++c;
    return c;
#endif
}

unsigned AdaptiveHuffman::swapUp(unsigned c, unsigned k) {
    unsigned l = lastBelow(c + 1, k);
    swap(c, l, k);
    return l;
}

void AdaptiveHuffman::swap(unsigned c, unsigned l, unsigned k) {
    freq_[c] = freq_[l];
    freq_[l] = static_cast<std::uint16_t>(k);
    // Both children of an internal node move; a leaf link's second parent
    // entry is a spare, so writing it saves a branch.
    unsigned i = son_[c];
    parent_[i] = parent_[i + 1] = static_cast<std::uint16_t>(l);
    unsigned j = son_[l];
    son_[l] = static_cast<std::uint16_t>(i);
    parent_[j] = parent_[j + 1] = static_cast<std::uint16_t>(c);
    son_[c] = static_cast<std::uint16_t>(j);
}

void AdaptiveHuffman::update(unsigned symbol) {
    if (freq_[Root] == RebuildAt) rebuild();
    unsigned c = parent_[Leaf + 2 * symbol];
    do {
        unsigned k = ++freq_[c];
        // Keep the counts in order: swap the node with the last one of a
        // smaller count.
        if (k > freq_[c + 1]) c = swapUp(c, k);
        c = parent_[c];
    } while (c != Done);
}

void AdaptiveHuffman::rebuild() {
    // Gather the leaves at the front with halved counts.
    int j = 0;
    for (int i = 0; i < Nodes; ++i) {
        if (son_[i] >= Nodes) {
            freq_[j] = static_cast<std::uint16_t>((freq_[i] + 1) / 2);
            son_[j] = son_[i];
            ++j;
        }
    }
    // Join the two lowest pairs in turn, inserting each sum in order.
    for (int i = 0, n = Symbols; n < Nodes; i += 2, ++n) {
        std::uint16_t f = static_cast<std::uint16_t>(freq_[i] + freq_[i + 1]);
        int k = n - 1;
        while (f < freq_[k]) --k;
        ++k;
        std::copy_backward(freq_.begin() + k, freq_.begin() + n, freq_.begin() + n + 1);
        freq_[k] = f;
        std::copy_backward(son_.begin() + k, son_.begin() + n, son_.begin() + n + 1);
        son_[k] = static_cast<std::uint16_t>(i);
    }
    for (int i = 0; i < Nodes; ++i) {
        int k = son_[i];
        parent_[k] = static_cast<std::uint16_t>(i);
        if (k < Nodes) parent_[k + 1] = static_cast<std::uint16_t>(i);
    }
}

} // namespace store
