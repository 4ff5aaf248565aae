#include "store/Lzh.h"

#include "store/AdaptiveHuffman.h"
#include "store/BitStream.h"
#include "store/MatchFinder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>

namespace store {

namespace {

constexpr int N = MatchFinder::N;
constexpr int F = MatchFinder::F;
constexpr int Threshold = 2;
constexpr int Start = N - F;                    // first position written; all before are spaces
constexpr int LengthBias = 256 - Threshold - 1; // symbol of a match = bias + length

// Upper six bits of a position: canonical prefix code with 1, 3, 8, 12, 24
// and 16 codes of lengths 3 to 8.
struct PositionCode {
    std::array<std::uint8_t, 64> length{}, code{};        // code left-aligned in 8 bits
    std::array<std::uint8_t, 256> upper{}, upperLength{}; // decoding by the next 8 bits

    constexpr PositionCode() {
        constexpr int counts[] = {1, 3, 8, 12, 24, 16};
        int value = 0, next = 0;
        for (int len = 3; len <= 8; ++len) {
            for (int i = 0; i < counts[len - 3]; ++i, ++value, ++next) {
                length[value] = static_cast<std::uint8_t>(len);
                code[value] = static_cast<std::uint8_t>(next << (8 - len));
                for (int b = 0; b < (1 << (8 - len)); ++b) {
                    upper[code[value] + b] = static_cast<std::uint8_t>(value);
                    upperLength[code[value] + b] = static_cast<std::uint8_t>(len);
                }
            }
            next <<= 1;
        }
    }
};
constexpr PositionCode Positions;

void encodePosition(int d, BitWriter& out) {
    int hi = d >> 6;
    int len = Positions.length[hi];
    out.put(static_cast<std::uint64_t>(Positions.code[hi] >> (8 - len)) << 6 | (d & 63), len + 6);
}

int decodePosition(BitReader& in) {
    // The longest code and the six low bits in one look.
    std::uint32_t bits = in.peek(14);
    std::uint32_t byte = bits >> 6;
    int length = Positions.upperLength[byte];
    in.skip(length + 6);
    return Positions.upper[byte] << 6 | static_cast<int>(bits >> (8 - length) & 63);
}

// Copies `length` bytes from `gap` bytes back to position r of the window,
// byte by byte in effect: a gap shorter than the length repeats the bytes.
void copyMatch(std::uint8_t* window, int r, int gap, int length) {
    int from = (r - gap) & (N - 1);
    if (r + length > N || from + length > N) {
        for (int k = 0; k < length; ++k) window[(r + k) & (N - 1)] = window[(from + k) & (N - 1)];
    } else if (length <= 16) {
        // Short copies are cheaper inline than through a library call.
        for (int k = 0; k < length; ++k) window[r + k] = window[from + k];
    } else if (from > r || gap >= length) {
        std::memmove(window + r, window + from, static_cast<std::size_t>(length));
    } else if (gap == 1) {
        std::memset(window + r, window[from], static_cast<std::size_t>(length));
    } else {
        for (int k = 0; k < length; k += gap)
            std::memcpy(window + r + k, window + from + k,
                        static_cast<std::size_t>(std::min(gap, length - k)));
    }
}

// Tokens wait here and are coded a batch at a time, so that the match
// finder's loop and the Huffman coder's each run with their own registers and
// branch history. A token is its symbol, and above its 9 bits a match's
// distance.
class TokenBatch {
public:
    void add(std::uint32_t token, AdaptiveHuffman& model, BitWriter& out) {
        if (size_ == tokens_.size()) code(model, out);
        tokens_[size_++] = token;
    }
    void code(AdaptiveHuffman& model, BitWriter& out) {
        for (std::size_t i = 0; i < size_; ++i) {
            int symbol = static_cast<int>(tokens_[i] & 0x1ff);
            model.encode(symbol, out);
            if (symbol >= 256) encodePosition(static_cast<int>(tokens_[i] >> 9), out);
        }
        size_ = 0;
    }

private:
    std::array<std::uint32_t, 256> tokens_;
    std::size_t size_ = 0;
};

struct Encoder {
    MatchFinder finder;
    AdaptiveHuffman model;
    TokenBatch tokens;
};

struct Decoder {
    std::array<std::uint8_t, N> window{};
    AdaptiveHuffman model;
};

} // namespace

void lzhEncode(BlockReader& in, BlockWriter& out) {
    auto state = std::make_unique<Encoder>();
    MatchFinder& finder = state->finder;
    AdaptiveHuffman& model = state->model;
    TokenBatch& tokens = state->tokens;
    BitWriter bits(out);
    const std::uint8_t* text = finder.text();
    for (int i = 0; i < Start; ++i) finder.store(i, ' ');
    int len = 0;
    for (int c; len < F && (c = in.get()) >= 0; ++len)
        finder.store(Start + len, static_cast<std::uint8_t>(c));
    if (len == 0) return;
    for (int i = 1; i <= F; ++i) finder.insert(Start - i);

    // Sends the token at position r for its match; returns the bytes it covers.
    auto send = [&](int r, MatchFinder::Match match) {
        int length = std::min(match.length, len);
        if (length <= Threshold) {
            tokens.add(text[r], model, bits);
            return 1;
        }
        tokens.add(static_cast<std::uint32_t>(LengthBias + length) |
                       static_cast<std::uint32_t>(match.distance) << 9,
                   model, bits);
        return length;
    };
    constexpr int Mask = N - 1;
    int r = Start, s = 0;
    int owed = send(r, finder.insert(Start)); // bytes of the last token still to pass
    // Each byte passed removes the oldest position s, stores the next source
    // byte there (the end of the new look-ahead) and inserts the new current
    // position. The source is read a byte ahead so that two such steps can go
    // together: when the first position to insert has a tree of its own,
    // apart from the second's and from that of the oldest position, which
    // leaves the window in between, neither insertion meets what the other
    // changes, nor the byte the second step stores.
    int next = in.get();
    for (;;) {
        int after = -1;
        auto [tree, tree2] = finder.trees((r + 1) & Mask);
        if (next >= 0 && tree != tree2 && tree != finder.tree((s + 1) & Mask) &&
            (after = in.get()) >= 0) {
            finder.remove(s);
            finder.store(s, static_cast<std::uint8_t>(next));
            finder.remove((s + 1) & Mask);
            finder.store((s + 1) & Mask, static_cast<std::uint8_t>(after));
            // Both positions within the last token: their matches go unused.
            auto [first, second] =
                finder.insertPair((r + 1) & Mask, tree, (r + 2) & Mask, tree2, owed <= 2);
            next = in.get();
            s = (s + 2) & Mask;
            r = (r + 1) & Mask;
            if (--owed == 0) owed = send(r, first);
            r = (r + 1) & Mask;
            if (--owed == 0) owed = send(r, second);
            continue;
        }
        finder.remove(s);
        int c = next;
        if (c >= 0) {
            finder.store(s, static_cast<std::uint8_t>(c));
            next = after >= 0 ? after : in.get();
        }
        s = (s + 1) & Mask;
        r = (r + 1) & Mask;
        MatchFinder::Match match;
        if (c >= 0 || --len > 0) match = finder.insert(r);
        if (--owed == 0) {
            if (len == 0) break;
            owed = send(r, match);
        }
    }
    tokens.code(model, bits);
    bits.flush();
}

bool lzhDecode(BlockReader& in, BlockWriter& out, std::int64_t size) {
    auto state = std::make_unique<Decoder>();
    std::uint8_t* window = state->window.data();
    std::fill(window, window + Start, ' ');
    BitReader bits(in);
    int r = Start;
    std::int64_t done = 0;
    while (done < size) {
        int c = state->model.decode(bits);
        if (c < 256) {
            out.put(static_cast<std::uint8_t>(c));
            window[r] = static_cast<std::uint8_t>(c);
            r = (r + 1) & (N - 1);
            ++done;
        } else {
            int gap = decodePosition(bits) + 1;
            int length = static_cast<int>(std::min<std::int64_t>(c - LengthBias, size - done));
            copyMatch(window, r, gap, length);
            out.put(window + r, static_cast<std::size_t>(std::min(length, N - r)));
            if (r + length > N) out.put(window, static_cast<std::size_t>(r + length - N));
            r = (r + length) & (N - 1);
            done += length;
        }
        if (bits.overrun()) return false;
    }
    return true;
}

std::int64_t lzhExpansionBound(std::int64_t codedBytes) {
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 64;
    return codedBytes >= limit ? limit * 48 : codedBytes * 8 / 10 * F + F;
}

} // namespace store
