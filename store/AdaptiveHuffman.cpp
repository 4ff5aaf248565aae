#include "store/AdaptiveHuffman.h"

#include <algorithm>

namespace store {

namespace {

constexpr std::uint16_t RebuildAt = 0x8000;

} // namespace

AdaptiveHuffman::AdaptiveHuffman() {
    for (int i = 0; i < Symbols; ++i) {
        freq_[i] = 1;
        son_[i] = i + Nodes;
        parent_[i + Nodes] = i;
    }
    for (int i = 0, j = Symbols; j <= Root; i += 2, ++j) {
        freq_[j] = freq_[i] + freq_[i + 1];
        son_[j] = i;
        parent_[i] = parent_[i + 1] = j;
    }
    std::fill(freq_.begin() + Nodes, freq_.end(), 0xffffffffu);
    parent_[Root] = 0;
}

void AdaptiveHuffman::encode(int symbol, BitWriter& out) {
    // The path is collected leaf to root; the root end goes out first.
    std::uint64_t code = 0;
    int length = 0;
    for (int k = parent_[symbol + Nodes]; k != Root; k = parent_[k]) {
        code |= static_cast<std::uint64_t>(k & 1) << length;
        if (++length == 56) { // deeper than the halving ever lets a tree grow
            std::array<std::uint8_t, Nodes> path{};
            int depth = 0;
            for (int n = parent_[symbol + Nodes]; n != Root; n = parent_[n]) path[depth++] = n & 1;
            while (depth > 0) out.put(path[--depth], 1);
            length = 0;
            break;
        }
    }
    if (length > 0) out.put(code, length);
    update(symbol);
}

int AdaptiveHuffman::decode(BitReader& in) {
    // Walk with a local copy of the next bits; trees deeper than 32 levels
    // take the slow path.
    std::uint32_t bits = in.peek(32);
    int used = 0;
    int c = son_[Root];
    while (c < Nodes) {
        if (used == 32) {
            in.skip(used);
            bits = in.peek(32);
            used = 0;
        }
        c = son_[c + static_cast<int>(bits >> 31)];
        bits <<= 1;
        ++used;
    }
    in.skip(used);
    c -= Nodes;
    update(c);
    return c;
}

void AdaptiveHuffman::update(int symbol) {
    if (freq_[Root] == RebuildAt) rebuild();
    int c = parent_[symbol + Nodes];
    do {
        std::uint32_t k = ++freq_[c];
        // Keep the counts in order: swap the node with the last one of a
        // smaller count. The counts ascend, so the search may stride.
        int l = c + 1;
        if (k > freq_[l]) {
            while (k > freq_[l + 4]) l += 4;
            while (k > freq_[l + 1]) ++l;
            freq_[c] = freq_[l];
            freq_[l] = k;
            int i = son_[c];
            parent_[i] = l;
            if (i < Nodes) parent_[i + 1] = l;
            int j = son_[l];
            son_[l] = i;
            parent_[j] = c;
            if (j < Nodes) parent_[j + 1] = c;
            son_[c] = j;
            c = l;
        }
        c = parent_[c];
    } while (c != 0);
}

void AdaptiveHuffman::rebuild() {
    // Gather the leaves at the front with halved counts.
    int j = 0;
    for (int i = 0; i < Nodes; ++i) {
        if (son_[i] >= Nodes) {
            freq_[j] = (freq_[i] + 1) / 2;
            son_[j] = son_[i];
            ++j;
        }
    }
    // Join the two lowest pairs in turn, inserting each sum in order.
    for (int i = 0, n = Symbols; n < Nodes; i += 2, ++n) {
        std::uint32_t f = freq_[i] + freq_[i + 1];
        int k = n - 1;
        while (f < freq_[k]) --k;
        ++k;
        std::copy_backward(freq_.begin() + k, freq_.begin() + n, freq_.begin() + n + 1);
        freq_[k] = f;
        std::copy_backward(son_.begin() + k, son_.begin() + n, son_.begin() + n + 1);
        son_[k] = i;
    }
    for (int i = 0; i < Nodes; ++i) {
        int k = son_[i];
        if (k >= Nodes) {
            parent_[k] = i;
        } else {
            parent_[k] = parent_[k + 1] = i;
        }
    }
}

} // namespace store
