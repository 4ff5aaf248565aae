/*
 * Checks a stream that presents a compressed block as its expanded bytes. block() compresses data
 * in memory, a stream is built over the result, and what it reads is compared with the source. The
 * cases cover pieces of different sizes, seeks both ways, a wrong checksum and destruction before
 * any read.
 */
#include "store/ExpandingStream.h"

#include "TestData.h"

#include <gtest/gtest.h>

using namespace store;
using platform::MemoryStream;
using testdata::Bytes;

namespace {

Bytes block(const Bytes& data, int method = cmLZH) {
    MemoryStream source(data), target;
    TCompress().CompressStream(target, source, method);
    return target.take();
}

// Reads in pieces of `piece` bytes to the end.
Bytes readAll(platform::Stream& s, std::size_t piece) {
    Bytes all, part(piece);
    // A read may return fewer bytes than asked for, so only the first got bytes count; zero means
    // the end.
    while (const std::size_t got = s.read(part))
        all.insert(all.end(), part.begin(), part.begin() + got);
    return all;
}

TEST(ExpandingStream, ReadsWhatTheBlockHoldsInPiecesOfAnySize) {
    const Bytes page = testdata::html(300000);
    const Bytes raw = testdata::random(5000); // coding would not pay: stored as it is
    for (const auto& [data, coded] : {std::pair{page, block(page)}, {raw, block(raw)}})
        for (std::size_t piece : {1u, 4096u, 1u << 20}) {
            // A fresh stream for each piece size starts at position 0; the largest piece, 1048576
            // bytes, exceeds both sources.
            ExpandingStream s(coded, TCompress());
            EXPECT_EQ(readAll(s, piece), data) << piece;
            EXPECT_EQ(s.size(), static_cast<std::int64_t>(data.size()));
        }
}

TEST(ExpandingStream, ASeekBackReadsAgainAndASeekAheadWaitsForItsBytes) {
    const Bytes page = testdata::html(200000);
    ExpandingStream s(block(page), TCompress());
    Bytes part(100);
    s.seek(150000);
    ASSERT_EQ(s.read(part), 100u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), page.begin() + 150000));
    s.seek(10);
    ASSERT_EQ(s.read(part), 100u);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), page.begin() + 10));
    EXPECT_THROW(s.write(part), platform::EStreamError);
}

TEST(ExpandingStream, ADamagedBlockGivesItsBytesThenTheError) {
    const Bytes page = testdata::html(50000);
    Bytes coded = block(page);
    coded[13] ^= 1; // the checksum
    ExpandingStream s(coded, TCompress());
    Bytes got;
    // The exception leaves readAll before it returns, so got stays empty and the bytes are read
    // again below.
    EXPECT_THROW(got = readAll(s, 4096), EBadChecksum);
    s.seek(0);
    Bytes first(page.size());
    EXPECT_EQ(s.read(first), page.size()); // what was expanded stays readable
    EXPECT_EQ(first, page);
}

TEST(ExpandingStream, GoingAwayUnreadStopsTheExpansion) {
    const Bytes coded = block(testdata::html(2 << 20));
    for (int i = 0; i < 5; ++i) ExpandingStream s(coded, TCompress()); // must not hang or crash
}

} // namespace
