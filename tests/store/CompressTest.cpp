/*
 * Drives the store's block coder from outside: data goes through CompressStream into memory and
 * back through ExpandStream, and the bytes, sizes and errors are compared with hand-built blocks,
 * with a reference LZHUF coder or with the data itself. A block is a 21-byte header followed by
 * coded bytes, while data whose coding would not pay is kept raw without a header, so tests that
 * look at coded bytes need input that shrinks enough. The small helpers build that header or strip
 * it, and the damage tests rely on its offsets. Tests share nothing but the round-trip table,
 * which is built once and then read.
 */
#include "store/Compress.h"
#include "store/Lzh.h"

#include "LzhCode.h"
#include "LzhufReference.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace store;
using platform::MemoryStream;
using testdata::Bytes;
using testdata::lzhCode;

namespace {

// The caller brings the coder, so handlers and progress hooks set on it beforehand take part; the
// overload below uses a fresh one that has none.
Bytes compress(const Bytes& data, int method, TCompress& c) {
    MemoryStream source(data), target;
    c.CompressStream(target, source, method);
    return target.take();
}

Bytes compress(const Bytes& data, int method) {
    TCompress c;
    return compress(data, method, c);
}

// Uses a coder without handlers, so blocks of a custom codec need the coder that knows them.
// Errors in the block reach the caller as exceptions.
Bytes expand(const Bytes& block) {
    MemoryStream source(block), target;
    TCompress().ExpandStream(target, source);
    return target.take();
}

// Offsets: the mark at 0 to 4, the id at 5 to 7, the size at 8 to 11, the archive type at 12, the
// checksum at 13 to 16 and four zero bytes at 17 to 20. The id must have at least three
// characters.
Bytes header(const char* id, std::int32_t size, std::uint8_t type, std::uint32_t checksum) {
    Bytes h = {
        'W', 'R', 'A', 'X', 0x1a, std::uint8_t(id[0]), std::uint8_t(id[1]), std::uint8_t(id[2])};
    // Lowest byte first: 300 is 0x12C and is written as 2C 01 00 00. A negative size keeps its
    // two's complement bytes, so -5 begins with FB.
    for (int i = 0; i < 4; ++i) h.push_back(std::uint8_t(size >> (8 * i)));
    h.push_back(type);
    for (int i = 0; i < 4; ++i) h.push_back(std::uint8_t(checksum >> (8 * i)));
    h.insert(h.end(), 4, 0);
    return h;
}

// Needs a block that really has a header; from raw data this would cut off the first 21 bytes, and
// a shorter block would give an invalid range.
Bytes coded(const Bytes& block) {
    return Bytes(block.begin() + TCompress::HeaderSize, block.end());
}

// The checksum is the plain sum of the unexpanded bytes, wrapping at 32 bits.
std::uint32_t sum(const Bytes& b) {
    std::uint32_t s = 0;
    for (auto x : b) s += x;
    return s;
}

struct RoundTrip {
    const char* name;
    Bytes data;
    unsigned rawFor; // methods (bit per number) whose coding cannot pay: the block is the data
};

// All sets bits 0 to 2, so the three methods tested must be numbered within that range. The other
// names say which methods stay raw: with RleOnly, RLE does not pay and LZH still must; with
// StoredOnly, both coders must shrink the data.
constexpr unsigned All = 7, RleOnly = 1u << cmRLE | 1u << cmStored, StoredOnly = 1u << cmStored;

// The parameters are a method and an index into roundTrips().
class CompressRoundTrip : public testing::TestWithParam<std::tuple<int, int>> {};

// Built on the first call and kept for the whole run, so the reference stays valid. In the case of
// escape bytes RLE doubles the data, from 3000 to 6000 bytes, which is why it is listed as raw
// there.
const std::vector<RoundTrip>& roundTrips() {
    static const std::vector<RoundTrip> cases = {
        {"empty", {}, All},
        {"one byte", {0x94}, All},
        {"tiny", testdata::bytes("abcabcabc"), All},
        {"incompressible", testdata::random(50000), All},
        {"repetitive", Bytes(100000, 'A'), StoredOnly},
        {"escape bytes", Bytes(3000, 0x94), RleOnly},
        {"page text", testdata::html(300000), RleOnly},
        {"skewed", testdata::skewed(200000), StoredOnly},
    };
    return cases;
}

TEST_P(CompressRoundTrip, ExpandsToTheSameBytes) {
    auto [method, index] = GetParam();
    const RoundTrip& c = roundTrips()[index];
    SCOPED_TRACE(c.name);
    Bytes block = compress(c.data, method);
    EXPECT_EQ(expand(block), c.data);
    // A raw block must equal the data with nothing added; a coded one must be smaller with its
    // header counted in.
    if (c.rawFor & (1u << method)) {
        EXPECT_EQ(block, c.data);
    } else {
        EXPECT_LT(block.size(), c.data.size());
    }
    EXPECT_EQ(compress(c.data, method), block) << "coding is deterministic";
}

// The end of the range is exclusive, so the indexes run from 0 to 7 for the eight cases. A case
// added to the table is not run until the 8 is raised, and one removed would leave an index past
// the end.
INSTANTIATE_TEST_SUITE_P(Methods, CompressRoundTrip,
                         testing::Combine(testing::Values(cmStored, cmRLE, cmLZH),
                                          testing::Range(0, 8)));

TEST(Compress, RunOf300BytesInRle) {
    Bytes data(300, 'A');
    Bytes expected = header("RLE", 300, 0, 300 * 'A');
    // A run is its byte, the escape 0x94 and a count that includes the first byte. The count ends
    // at 255, so 300 splits into 0xFF for 255 and 0x2D for 45.
    for (std::uint8_t b : {0x41, 0x94, 0xff, 0x41, 0x94, 0x2d}) expected.push_back(b);
    EXPECT_EQ(compress(data, cmRLE), expected);
}

TEST(Compress, RleCodesRunsAndEscapes) {
    struct Case {
        Bytes in, out;
    };
    // Two equal bytes stay as they are, since a coded run takes three. The escape byte is written
    // as 0x94 0 each time and is never counted as a run, even when it repeats.
    const std::vector<Case> cases = {
        {{1, 1}, {1, 1}},
        {{1, 1, 1}, {1, 0x94, 3}},
        {{0x94, 0x94, 0x94}, {0x94, 0, 0x94, 0, 0x94, 0}},
        {{7, 7, 0x94, 7}, {7, 7, 0x94, 0, 7}},
    };
    for (const auto& c : cases) {
        // The 40 blanks-free padding bytes code as three, which saves 37 and covers the header's
        // 21 along with the growth of the escape case. No case contains an x, so the padding's run
        // ends at exactly 40.
        Bytes padded = c.in;
        padded.insert(padded.begin(), 40, 'x'); // long enough for a header to pay
        Bytes block = compress(padded, cmRLE);
        Bytes expected = {'x', 0x94, 40};
        expected.insert(expected.end(), c.out.begin(), c.out.end());
        EXPECT_EQ(coded(block), expected);
        EXPECT_EQ(expand(block), padded);
    }
}

// A run of 24 bytes codes as 3 in RLE, 21 fewer: exactly what the header
// costs. A block as long as its data stays coded; one byte longer, it is raw.
TEST(Compress, ABlockAsLongAsItsDataStaysCoded) {
    // With 24 the data has 64 bytes and the block 21 + 3 + 40, also 64, so it stays coded. With 23
    // the data has 63 and the block would still have 64.
    for (std::size_t run : {24, 23}) {
        Bytes data(run, 'x');
        // Alternating letters hold no run, so these 40 bytes code as themselves.
        for (int i = 0; i < 40; ++i) data.push_back(static_cast<std::uint8_t>('a' + i % 2));
        Bytes block = compress(data, cmRLE);
        SCOPED_TRACE(run);
        if (run == 24) {
            EXPECT_EQ(block.size(), data.size());
            EXPECT_EQ(Bytes(block.begin(), block.begin() + 8), testdata::bytes("WRAX\x1aRLE"));
        } else {
            EXPECT_EQ(block, data);
        }
        EXPECT_EQ(expand(block), data);
    }
}

TEST(Compress, BlockFollowedByPaddingExpandsToItsSize) {
    Bytes data = testdata::html(20000);
    for (int method : {cmRLE, cmLZH}) {
        Bytes block = compress(Bytes(20000, 'z'), method);
        // Bytes after the coded data must not be expanded as well: the RLE code for this run is 79
        // triples, 237 bytes, and the expander has to stop at the size in the header instead of at
        // the source's end.
        block.insert(block.end(), 512, 0xAA);
        EXPECT_EQ(expand(block), Bytes(20000, 'z'));
    }
    Bytes block = compress(data, cmLZH);
    block.insert(block.end(), 100, 0);
    EXPECT_EQ(expand(block), data);
}

// A source without a usable header is no error and passes through unchanged. The lone header
// claims five bytes, yet comes out as its own 21.
TEST(Compress, ShortOrUnmarkedSourcesAreCopiedRaw) {
    const std::vector<Bytes> cases = {
        {},
        header("LZH", 5, 0, 0), // exactly 21 bytes: too short to hold a block
        testdata::bytes("WRAX is not the magic without its 0x1A byte, so this is raw"),
    };
    for (const auto& c : cases) EXPECT_EQ(expand(c), c);
}

TEST(Compress, ExpandStartsAtTheSourcePosition) {
    Bytes data = testdata::html(5000);
    Bytes stream = testdata::bytes("prefix");
    Bytes block = compress(data, cmLZH);
    stream.insert(stream.end(), block.begin(), block.end());
    MemoryStream source(stream), target;
    // Steps over the six letters of "prefix". The header is looked for at the current position,
    // not at the stream's beginning.
    source.seek(6);
    TCompress().ExpandStream(target, source);
    EXPECT_EQ(target.bytes(), data);
}

TEST(Compress, DamagedBlocksRaiseTheirErrors) {
    Bytes data = testdata::html(4000);
    Bytes good = compress(data, cmLZH);
    // Damages a copy, so each case starts from the same good block.
    auto with = [&](std::size_t offset, std::uint8_t value) {
        Bytes b = good;
        b[offset] = value;
        return b;
    };
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    // Claims 2 GB with ten coded bytes behind it. The block is 31 bytes long, so the limit at the
    // end of the loop allows 60 * 31 = 1860 bytes of output.
    Bytes oversized = header("LZH", 0x7fffffff, 0, 0);
    oversized.insert(oversized.end(), 10, 0);
    Bytes negative = header("RLE", -5, 0, 0);
    negative.push_back('a');
    struct Case {
        const char* name;
        Bytes block;
        std::string message;
    };
    const std::string bad = "Bad checksum during expansion -- data may be invalid";
    // The single-byte damage to checksum and code uses exclusive or, which is certain to change
    // the byte whatever it was. Offset 40 lies 19 bytes into the coded data.
    const std::vector<Case> cases = {
        {"archive type 1", with(12, 1),
         "Expand can't handle caMulti archive type in compressed header"},
        {"id ZIP",
         [&] {
             Bytes b = good;
             std::memcpy(b.data() + 5, "ZIP", 3);
             return b;
         }(),
         "Unrecognized compression method in header"},
        {"id CUS without handler",
         [&] {
             Bytes b = good;
             std::memcpy(b.data() + 5, "CUS", 3);
             return b;
         }(),
         "Unrecognized compression method in header"},
        {"checksum byte", with(13, good[13] ^ 1), bad},
        {"coded byte", with(40, good[40] ^ 0x10), bad},
        {"truncated coded data", truncated, bad},
        {"size beyond what the data holds", oversized, bad},
        {"negative size", negative, bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStream source(c.block), target;
        // The base class is caught so that an error of another kind shows up as a wrong message
        // instead of ending the test early.
        try {
            TCompress().ExpandStream(target, source);
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // Never more than the coded bytes can stand for.
        EXPECT_LE(target.size(), 60 * std::int64_t(c.block.size()));
    }
}

// Random damage to coded data never escapes as anything but the block
// errors, and never yields more than the coded bytes can stand for.
TEST(Compress, RandomDamageIsContained) {
    // The fixed seed repeats the same damage in each run, so a failing trial can be found again.
    std::mt19937 gen(11);
    for (int method : {cmRLE, cmLZH}) {
        Bytes good = compress(method == cmRLE ? Bytes(5000, 'q') : testdata::html(6000), method);
        for (int trial = 0; trial < 300; ++trial) {
            Bytes b = good;
            for (int n = 1 + gen() % 4; n > 0; --n) {
                // Only coded bytes are hit. The header stays whole, so the size it claims still
                // bounds the output and a bad checksum is the one error to expect.
                std::size_t at = TCompress::HeaderSize + gen() % (b.size() - TCompress::HeaderSize);
                b[at] = static_cast<std::uint8_t>(gen());
            }
            // Every third trial is also cut short, to a length from 22 bytes up to the full block.
            // At least one coded byte must remain, because 21 bytes or fewer would be copied raw.
            if (trial % 3 == 0)
                b.resize(TCompress::HeaderSize + 1 + gen() % (b.size() - TCompress::HeaderSize));
            MemoryStream source(b), target;
            // Finishing without an error is allowed too, as a random byte can equal the one it
            // replaces. Any other exception leaves the loop and fails the test.
            try {
                TCompress().ExpandStream(target, source);
            } catch (const EBadChecksum&) {
            }
            EXPECT_LE(target.size(), 6000);
        }
    }
}

// The checksum can be judged only after the last byte is out, so the data is already in the target
// when the error comes. A caller that catches it can still use what was expanded.
TEST(Compress, BadChecksumLeavesTheExpandedData) {
    Bytes data = testdata::html(4000);
    Bytes block = compress(data, cmLZH);
    block[13] ^= 1;
    MemoryStream source(block), target;
    EXPECT_THROW(TCompress().ExpandStream(target, source), EBadChecksum);
    EXPECT_EQ(target.bytes(), data);
}

TEST(Compress, ExpandIntoMemoryAllocatesOnce) {
    Bytes data = testdata::html(200000);
    MemoryStream source(compress(data, cmLZH)), target;
    TCompress().ExpandStream(target, source);
    EXPECT_EQ(target.bytes(), data);
    // Equal capacity and size show that the room was reserved from the header's size; a buffer
    // grown step by step would usually end up larger.
    EXPECT_EQ(target.bytes().capacity(), data.size());
}

TEST(Compress, FallbackLeavesOnlyTheRawBytesAfterTheTarget) {
    Bytes data = testdata::random(30000);
    MemoryStream source(data), target(testdata::bytes("head"));
    // Output starts behind "head". When the random data does not shrink, the fallback must return
    // to this place, not to 0, and leave nothing of a coding attempt before or after the raw
    // bytes.
    target.seek(4);
    TCompress().CompressStream(target, source, cmLZH);
    Bytes expected = testdata::bytes("head");
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(target.bytes(), expected);
    EXPECT_EQ(target.position(), target.size());
}

TEST(Compress, ReportsProgressAndYields) {
    Bytes data = testdata::html(100000);
    TCompress c;
    std::vector<int> progress;
    int yields = 0;
    c.OnShowProgress = [&](int p) { progress.push_back(p); };
    c.OnYield = [&] { ++yields; };
    Bytes block = compress(data, cmLZH, c);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    // At least one yield for each full 8192 bytes of input, which makes 12 for 100000.
    EXPECT_GE(yields, int(data.size() / 8192));
}

TEST(Compress, UserCodecThroughEvents) {
    TCompress c;
    // Halves the data by dropping its second half, which works because the test fills that half
    // with zeros. The checksum still covers all bytes read, and the id set here is what ends up in
    // the header.
    c.OnCompress = [](platform::Stream& dest, platform::Stream& source, std::string& id,
                      std::int64_t&, std::uint32_t& checksum) {
        Bytes b(source.size());
        source.readExact(b);
        for (auto x : b) checksum += x;
        b.resize(b.size() / 2);
        for (auto& x : b) x ^= 0xff;
        dest.write(b);
        id = "XOR";
    };
    // Without this the id would be refused as an unrecognized method, as in the damage cases.
    c.OnRecognize = [](const std::string& id, bool& ok) { ok = id == "XOR"; };
    c.OnExpand = [](platform::Stream& dest, platform::Stream& source, std::int64_t sourceSize,
                    std::int64_t, const std::string&, std::uint32_t& checksum) {
        Bytes b(sourceSize);
        source.readExact(b);
        // The byte is restored first and then added, since the checksum is over plain data. The
        // dropped zeros would add nothing, so summing the kept half gives the same total.
        for (auto& x : b) x ^= 0xff, checksum += x;
        // Growing the vector fills the new half with zeros, which puts back what the compressing
        // handler left out.
        b.resize(b.size() * 2);
        dest.write(b);
    };
    Bytes data = testdata::html(1000);
    data.resize(data.size() * 2); // a codec that saves the zero half
    Bytes block = compress(data, cmCustom, c);
    EXPECT_EQ(std::string(block.begin() + 5, block.begin() + 8), "XOR");
    MemoryStream source(block), target;
    c.ExpandStream(target, source);
    EXPECT_EQ(target.bytes(), data);
    EXPECT_EQ(compress(data, cmCustom), data) << "without a handler the data is stored";
}

// Our blocks decode with a reference LZHUF decoder, and its blocks with ours.
TEST(Compress, LzhInteroperatesWithTheReferenceCoder) {
    struct Case {
        const char* name;
        Bytes data;
    };
    // The run of leading spaces is there because LZHUF begins with a window full of blanks, so
    // matches can reach back before the first byte of the data.
    const std::vector<Case> cases = {
        {"page text", testdata::html(400000)},
        {"leading spaces",
         [] {
             Bytes b(5000, ' ');
             auto t = testdata::html(5000);
             b.insert(b.end(), t.begin(), t.end());
             return b;
         }()},
        {"skewed", testdata::skewed(300000)},
        {"incompressible", testdata::random(40000)},
        {"short", testdata::bytes("abcabcabcabcabcabcabcabcabcabcabcabcabc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on the bare code without a header, so the choice to store data raw does not come
        // in and incompressible data is really coded.
        EXPECT_EQ(lzhuf::decode(lzhCode(c.data), c.data.size()), c.data);

        Bytes theirs = lzhuf::encode(c.data);
        // The reference coder writes no header, so one is made with the size and checksum that the
        // expander needs.
        Bytes block = header("LZH", std::int32_t(c.data.size()), 0, sum(c.data));
        block.insert(block.end(), theirs.begin(), theirs.end());
        EXPECT_EQ(expand(block), c.data);
    }
}

// The match finder's choices fix the bytes written: a plain keyed-tree coder,
// comparing whole strings, must write exactly what the store's coder writes.
TEST(Compress, LzhWritesTheBytesOfThePlainKeyedCoder) {
    // Three bytes a pixel, 432000 in all: the first is 160 or 161, the second is constant along a
    // row and the third repeats from row to row, which gives long matches broken by single bytes.
    Bytes picture; // rows that repeat with small changes, like a bitmap
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 480; ++x) {
            picture.push_back(static_cast<std::uint8_t>(160 + (x * y % 7 == 0)));
            picture.push_back(static_cast<std::uint8_t>(y * 255 / 300));
            picture.push_back(static_cast<std::uint8_t>(x * 255 / 480));
        }
    }
    Bytes endsInZeros(70, 0); // the last strings run on past the window's end
    endsInZeros[40] = 'z';
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"page text", testdata::html(300000)},
        {"skewed", testdata::skewed(200000)},
        {"incompressible", testdata::random(40000)},
        {"picture", picture},
        {"one byte repeated", Bytes(20000, 'a')},
        {"leading spaces", Bytes(9000, ' ')},
        {"short", testdata::bytes("abcabcabcabcabcabcabcabcabcabcabcabcabc")},
        // around the first look-ahead, where the source runs out early
        {"one byte", testdata::bytes("x")},
        {"60 bytes", testdata::html(60)},
        {"61 bytes", testdata::html(61)},
        {"62 bytes", testdata::html(62)},
        {"short, ending in zeros", endsInZeros},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        // Compares bytes because another choice among equally long matches would still expand
        // correctly, and a round trip would not notice it.
        EXPECT_EQ(lzhCode(data), lzhuf::encode(data, lzhuf::Trees::Keyed));
    }
    // The first-byte trees meet other matches first, so the test above tells
    // the two apart.
    EXPECT_NE(lzhCode(cases[0].second), lzhuf::encode(cases[0].second));
}

} // namespace

TEST(Compress, ExpandedSizeIsWhatTheHeaderSaysWithinWhatTheCodeCanGive) {
    const Bytes page = testdata::html(40000);
    const Bytes raw = testdata::random(3000);
    Bytes boasting = compress(page, cmLZH);
    // Overwrites the four size bytes of the header, leaving the code itself intact.
    for (int i = 8; i < 12; ++i) boasting[static_cast<std::size_t>(i)] = 0x7F; // 2 GB claimed
    const struct {
        Bytes block;
        std::int64_t expected;
    } cases[] = {
        {compress(page, cmLZH), 40000},
        {compress(Bytes(5000, 'q'), cmRLE), 5000},
        {compress(raw, cmLZH), 3000}, // stored as it is
        {Bytes(10, 'x'), 10},
    };
    for (const auto& c : cases) EXPECT_EQ(TCompress::ExpandedSize(c.block), c.expected);
    // The claim is cut to a limit drawn from the code's length, not to the true size. It may
    // therefore lie above 40000, but never below, or a good block would be given too little room.
    const std::int64_t bounded = TCompress::ExpandedSize(boasting);
    EXPECT_GE(bounded, 40000);
    EXPECT_LT(bounded, 40000 * 100);
}
