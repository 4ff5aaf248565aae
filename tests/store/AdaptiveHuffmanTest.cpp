#include "store/AdaptiveHuffman.h"
#include "store/BitStream.h"

#include <gtest/gtest.h>

#include <random>

using namespace store;

namespace {

struct Code {
    std::uint64_t value;
    int length;
};

// Codes of every length up to 56 bits, as a deep Huffman tree needs them.
TEST(BitStream, CodesWiderThan16BitsRoundTrip) {
    std::mt19937_64 gen(5);
    std::vector<Code> codes;
    for (int i = 0; i < 2000; ++i) {
        int length = 1 + static_cast<int>(gen() % 56);
        codes.push_back({gen() & ((std::uint64_t(1) << length) - 1), length});
    }
    platform::MemoryStream stream;
    CodingHooks hooks;
    {
        BlockWriter out(stream, hooks);
        BitWriter bits(out);
        for (const auto& c : codes) bits.put(c.value, c.length);
        bits.flush();
        out.flush();
    }
    stream.seek(0);
    BlockReader in(stream, stream.size(), hooks);
    BitReader bits(in);
    for (const auto& c : codes) {
        std::uint64_t v = 0;
        for (int i = 0; i < c.length; ++i) v = v << 1 | bits.bit();
        ASSERT_EQ(v, c.value);
    }
    EXPECT_FALSE(bits.overrun());
    while (bits.peek(1) == 0 && !bits.overrun()) bits.skip(1);
    EXPECT_TRUE(bits.overrun()) << "zero bits past the end are noticed";
}

// Codes the symbols with one model and decodes them with another.
void expectRoundTrip(const std::vector<int>& symbols) {
    platform::MemoryStream stream;
    CodingHooks hooks;
    {
        BlockWriter out(stream, hooks);
        BitWriter bits(out);
        AdaptiveHuffman encoder;
        for (int s : symbols) encoder.encode(s, bits);
        bits.flush();
        out.flush();
    }
    stream.seek(0);
    BlockReader in(stream, stream.size(), hooks);
    BitReader bits(in);
    AdaptiveHuffman decoder;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        ASSERT_EQ(decoder.decode(bits), symbols[i]) << "at symbol " << i;
    }
    EXPECT_FALSE(bits.overrun());
}

// Skewed counts drive the tree through its halving rebuilds.
TEST(AdaptiveHuffman, SymbolsRoundTripThroughRebuilds) {
    std::mt19937 gen(7);
    std::vector<double> weights;
    for (int k = 0; k < AdaptiveHuffman::Symbols; ++k) weights.push_back(std::pow(0.6, k % 40));
    std::discrete_distribution<int> dist(weights.begin(), weights.end());
    std::vector<int> symbols(200000);
    for (auto& s : symbols) s = dist(gen);
    expectRoundTrip(symbols);
}

// The decoder counts each symbol while it decodes the next; a count that
// swaps part of the tree the next decode has walked makes it walk again.
// Repeats and near repeats swap the very leaves the next symbol reaches.
TEST(AdaptiveHuffman, SymbolsRoundTripWhenACountMovesTheNextCode) {
    struct Case {
        const char* name;
        std::vector<int> symbols;
    };
    std::vector<Case> cases = {{"one symbol repeated", std::vector<int>(70000, 97)},
                               {"two symbols alternating", {}},
                               {"runs of varying length", {}},
                               {"every symbol in turn", {}},
                               {"one symbol beside the root", {}}};
    for (int i = 0; i < 70000; ++i) cases[1].symbols.push_back(i % 2 ? 300 : 5);
    std::mt19937 gen(11);
    while (cases[2].symbols.size() < 70000) {
        int s = static_cast<int>(gen() % AdaptiveHuffman::Symbols);
        cases[2].symbols.insert(cases[2].symbols.end(), 1 + gen() % 9, s);
    }
    for (int i = 0; i < 70000; ++i) cases[3].symbols.push_back(i % AdaptiveHuffman::Symbols);
    // Its leaf sits beside the root and, its share swinging between a third
    // and two thirds, keeps overtaking the rest of the tree there: the swap
    // comes at the first step of the next decode.
    for (int i = 0; i < 70000; ++i) {
        bool more = i / 3000 % 2 == 0;
        cases[4].symbols.push_back(i % 3 == 0 || (more && i % 3 == 1) ? 65 : 66 + i % 200);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRoundTrip(c.symbols);
    }
}

} // namespace
