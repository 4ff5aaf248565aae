/*
 * Checks reading, writing, seeking and truncating on memory and file streams, and that SaveFile
 * replaces its target only on commit. File tests write inside a block, so the stream is destroyed
 * before the path is opened again for reading.
 */
#include "platform/Stream.h"
#include "platform/Exception.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace platform;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Reads from the current position, not the start, to the end: after seek(1) in "0123" it returns
// "123".
std::string readAll(Stream& s) {
    std::string out(static_cast<std::size_t>(s.remaining()), '\0');
    s.readExact(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    return out;
}

} // namespace

TEST(MemoryStream, WritesPastTheEndGrowAndSeekReadsBack) {
    MemoryStream m;
    m.write(bytes("hello"));
    // Seeking beyond the five bytes is allowed, and the next write fills positions 5 to 7 with
    // zeros. Reading back leaves the position at 9, so truncate(2) must also pull it back to 2.
    m.seek(8);
    m.write(bytes("!"));
    EXPECT_EQ(m.size(), 9);
    m.seek(0);
    EXPECT_EQ(readAll(m), std::string("hello\0\0\0!", 9));
    m.truncate(2);
    EXPECT_EQ(m.position(), 2);
    EXPECT_EQ(m.str(), "he");
}

TEST(MemoryStream, ReadExactPastTheEndThrows) {
    MemoryStream m(bytes("ab"));
    std::uint8_t buf[3];
    EXPECT_THROW(m.readExact(buf), EStreamError);
}

TEST(FileStream, RoundTripAndMissingFile) {
    testsupport::TempDir dir("qp-stream");
    auto path = dir / "roundtrip";
    {
        FileStream f(path.string(), FileStream::Mode::Create);
        f.write(bytes("0123456789"));
        f.truncate(4);
    }
    FileStream f(path.string(), FileStream::Mode::Read);
    EXPECT_EQ(f.size(), 4);
    f.seek(1);
    EXPECT_EQ(readAll(f), "123");
    std::filesystem::remove(path);
    EXPECT_THROW(FileStream("/nonexistent/dir/x", FileStream::Mode::Read), EStreamError);
}

TEST(SaveFile, TargetChangesOnlyOnCommit) {
    testsupport::TempDir dir("qp-stream");
    auto path = dir / "save";
    {
        FileStream f(path.string(), FileStream::Mode::Create);
        f.write(bytes("old"));
    }
    {
        SaveFile s(path.string());
        s.write(bytes("new content"));
        // no commit: as if the writer failed half-way
    }
    {
        FileStream f(path.string(), FileStream::Mode::Read);
        EXPECT_EQ(readAll(f), "old");
    }
    {
        SaveFile s(path.string());
        s.write(bytes("new content"));
        s.commit();
    }
    FileStream f(path.string(), FileStream::Mode::Read);
    EXPECT_EQ(readAll(f), "new content");
    std::filesystem::remove(path);
    // A temporary file named after the target plus a dot and a suffix must not remain, whether the
    // save was committed or abandoned.
    for (auto& e : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_EQ(e.path().string().find(path.string() + "."), std::string::npos) << e.path();
}
