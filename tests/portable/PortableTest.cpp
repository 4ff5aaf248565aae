// The portable compiled web started as a reader starts it: the runtime it
// carries, unpacked once into the cache and shared, and a web that behaves
// as a normal compiled one.
#include "platform/ProgramFile.h"
#include "portable/RuntimeArchive.h"
#include "tests/portable/PortableFixture.h"

#include <regex>
#include <set>
#include <sys/stat.h>
#include <utime.h>

namespace portabletest {
namespace {

using portable::RuntimeError;
using portable::Sha256;

TEST(Sha256, KnownDigests) {
    // Padding needs at least nine bytes, one marker and eight for the length. The text of 56 bytes
    // would come to 65, one more than a block of 64 holds.
    const std::pair<std::string, const char*> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // Two blocks: the length no longer fits beside the padding.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'),
         "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"}};
    for (const auto& [text, digest] : cases)
        EXPECT_EQ(Sha256::hex(Sha256::of(text.data(), text.size())), digest) << text.size();
    // Fed in pieces that straddle the blocks, the digest is the same.
    Sha256 pieces;
    const std::string text(1000, 'a');
    // 27 pieces of 37 bytes make 999, so the last piece is a single byte; the minimum keeps it
    // inside the text.
    for (std::size_t at = 0; at < text.size(); at += 37)
        pieces.update(text.data() + at, std::min<std::size_t>(37, text.size() - at));
    EXPECT_EQ(pieces.finish(), Sha256::of(text.data(), text.size()));
}

// Writes an index and reads it back. The writer takes bad paths as they are, so it is the reader
// that must refuse them, along with an index that is cut short.
TEST(RuntimeIndex, KeepsEveryFieldAndRefusesPathsOutsideTheRuntime) {
    portable::RuntimeFile file{"lib/libQt6Core.so.6", 0755, 123, 45, {}};
    // With one byte set, a hash lost on the way and read back as zeros would show in the
    // comparison.
    file.hash[0] = 7;
    const std::string bytes = portable::writeIndex({file, {"qt.conf", 0644, 1, 2, {}}});
    const auto back =
        portable::readIndex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].path, file.path);
    EXPECT_EQ(back[0].mode, 0755u);
    EXPECT_EQ(back[0].size, 123u);
    EXPECT_EQ(back[0].packedSize, 45u);
    EXPECT_EQ(back[0].hash, file.hash);
    EXPECT_THROW(
        portable::readIndex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 1),
        RuntimeError);
    // Refused are the empty path, an absolute one, and those with an empty, "." or ".." component.
    // "lib/../../x" starts inside the runtime but climbs out of it: one step down, then two up.
    for (const char* path : {"", "/etc/passwd", "..", "../x", "lib/../../x", "a//b", "./a", "a/"}) {
        const std::string bad = portable::writeIndex({{path, 0644, 0, 0, {}}});
        EXPECT_THROW(
            portable::readIndex(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size()),
            RuntimeError)
            << path;
    }
}

// The runtime as the build resolved it: read back from the portable
// program as the launcher reads it.
std::vector<portable::RuntimeFile> builtRuntime() {
    // The pointers below lead into this string, so it must outlive the reading of the index.
    const std::string file = testsupport::slurp(QP_PORTABLE);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    // The runtime is appended to the ELF image: its header begins where the image ends, and the
    // index follows RuntimeHeaderSize bytes later.
    const std::uint64_t start = portable::elfImageSize(bytes);
    const auto header = portable::readHeader(bytes + start);
    // This is an EXPECT because an ASSERT returns without a value and cannot stand in a function
    // that returns one. On a mismatch the index is still read.
    EXPECT_EQ(Sha256::of(bytes + start + portable::RuntimeHeaderSize, header.indexSize),
              header.indexHash);
    return portable::readIndex(bytes + start + portable::RuntimeHeaderSize, header.indexSize);
}

// Looks only for paths in the index, so further files in the runtime do no harm and the packed
// contents are not unpacked here.
TEST(BuiltRuntime, CarriesTheProgramItsLoaderLibrariesPluginsAndFonts) {
    std::set<std::string> paths;
    for (const auto& f : builtRuntime()) paths.insert(f.path);
    for (const char* needed :
         {"quillpost", "ld.so", "qt.conf", "lib/libc.so.6", "lib/libQt6Core.so.6",
          "lib/libQt6Widgets.so.6", "lib/libQt6PrintSupport.so.6", "lib/libqpdf.so.29",
          "lib/libsqlite3.so.0", "lib/libxcb.so.1", "plugins/platforms/libqxcb.so",
          "plugins/platforms/libqoffscreen.so", "plugins/imageformats/libqjpeg.so",
          "plugins/printsupport/libcupsprintersupport.so", "fonts/fonts.conf",
          "fonts/DejaVuSans.ttf"})
        EXPECT_TRUE(paths.count(needed)) << needed;
    // What the platform plug-ins load is resolved too, not only the program's own.
    EXPECT_TRUE(paths.count("lib/libQt6XcbQpa.so.6"));
}

// Only the portable programs are created, not the programs they are looked up from, as the lookup
// goes by the path. From usr/bin it leads to usr/lib/quillpost; where neither place has the file,
// the answer is an empty path.
TEST(PortableStub, IsFoundBesideTheProgramOrWhereItIsInstalled) {
    testsupport::TempDir dir;
    testsupport::spit(dir / "build/quillpost-portable", "x");
    testsupport::spit(dir / "usr/lib/quillpost/quillpost-portable", "x");
    fs::create_directories(dir / "bare");
    EXPECT_EQ(platform::PortableStub(dir / "build/quillpost"), dir / "build/quillpost-portable");
    EXPECT_EQ(platform::PortableStub(dir / "usr/bin/quillpost"),
              dir / "usr/lib/quillpost/quillpost-portable");
    EXPECT_EQ(platform::PortableStub(dir / "bare/quillpost"), fs::path());
}

TEST_F(PortableWeb, FirstStartUnpacksOnceAndLaterStartsUseTheRuntime) {
    ASSERT_EQ(run(web("portable"), {"--grab", (tmp / "1.png").string()}, "first"), 0)
        << err("first");
    EXPECT_NE(out("first").find(StartPageReport), std::string::npos) << out("first");
    const auto names = cached();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex("runtime-[0-9a-f]{16}"))) << names[0];
    // The name of the runtime folder would be the same after a second unpacking. Its inode number
    // tells whether the folder itself was kept or replaced by a new one.
    struct stat before, after;
    ASSERT_EQ(::stat((tmp / "cache/quillpost" / names[0]).c_str(), &before), 0);

    ASSERT_EQ(run(web("portable"), {"--grab", (tmp / "2.png").string()}, "later"), 0)
        << err("later");
    EXPECT_NE(out("later").find(StartPageReport), std::string::npos);
    ASSERT_EQ(::stat((tmp / "cache/quillpost" / names[0]).c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(cached(), names);
}

TEST_F(PortableWeb, FirstStartsAtOnceLeaveOneWholeRuntimeThatWebsShare) {
    // A second web on the same portable program: the same runtime.
    const fs::path other = tmp / "other";
    fs::copy_file(web("portable"), other);
    std::vector<std::unique_ptr<Process>> starts;
    // "-1" gives each start a window of its own, so none hands over to another and ends early.
    // Starts 1 and 3 use the copy, 0 and 2 the original, all with the same cache.
    for (int i = 0; i < 4; ++i)
        starts.push_back(start(i % 2 ? other : web("portable"),
                               {"-1", "--grab", (tmp / (std::to_string(i) + ".png")).string()},
                               "start" + std::to_string(i)));
    for (int i = 0; i < 4; ++i) {
        const std::string name = "start" + std::to_string(i);
        EXPECT_EQ(starts[i]->wait(), 0) << err(name);
        EXPECT_NE(out(name).find(StartPageReport), std::string::npos) << name;
    }
    const auto names = cached();
    // The cache listing includes names that begin with a dot, so an unpacking folder left by a
    // start that lost the race would be counted too.
    ASSERT_EQ(names.size(), 1u) << names.size();
    EXPECT_EQ(names[0].rfind("runtime-", 0), 0u);
}

TEST_F(PortableWeb, AnAbandonedUnpackIsClearedAndALiveOneLeftAlone) {
    const fs::path cache = tmp / "cache/quillpost";
    testsupport::spit(cache / ".runtime-0-abandoned/lib/half.so", "half");
    testsupport::spit(cache / ".runtime-0-live/lib/half.so", "half");
    // Two hours back, in seconds. The time is set after the contents are written, since making an
    // entry in a folder renews the folder's own time.
    const struct utimbuf old { std::time(nullptr) - 7200, std::time(nullptr) - 7200 };
    ASSERT_EQ(::utime((cache / ".runtime-0-abandoned").c_str(), &old), 0);
    ASSERT_EQ(run(web("portable"), {"--grab", (tmp / "1.png").string()}, "start"), 0)
        << err("start");
    const auto names = cached();
    // A dot sorts before a letter, so the live unpacking comes first and the finished runtime
    // second.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], ".runtime-0-live");
    EXPECT_EQ(names[1].rfind("runtime-", 0), 0u);
}

TEST_F(PortableWeb, ADamagedRuntimeIsRefusedAndLeavesNothingBehind) {
    std::string bytes = testsupport::slurp(web("portable"));
    // Well inside the packed files, past the launcher and the index.
    bytes[bytes.size() / 2] ^= 0x5A;
    // The damage goes into a copy, because the compiled web is shared by the other tests of the
    // suite. The copy is written as a plain file and needs the right to execute before it can be
    // started.
    const fs::path damaged = tmp / "damaged";
    testsupport::spit(damaged, bytes);
    fs::permissions(damaged, fs::perms::owner_all);
    EXPECT_EQ(run(damaged, {"--grab", (tmp / "1.png").string()}, "damaged"), 127);
    EXPECT_NE(err("damaged").find("is damaged"), std::string::npos) << err("damaged");
    // The message after the check is evaluated only when the check fails, so the first name is not
    // asked of an empty list.
    EXPECT_TRUE(cached().empty()) << cached()[0];
}

TEST_F(PortableWeb, HandOffNewWindowAndPrintingWorkAsInANormalWeb) {
    const fs::path log = tmp / "pages.log";
    auto first = start(web("portable"), {"--log-pages", log.string()}, "first");
    // The first web must have shown its page before the second starts; otherwise the second might
    // find no running web to hand over to.
    ASSERT_TRUE(waitForLine(log, "quillpost.htm")) << err("first");
    // The second start hands its number over and ends without a window.
    EXPECT_EQ(
        run(web("portable"), {"1234", "--log-pages", (tmp / "second.log").string()}, "second"), 0)
        << err("second");
    // A web logs the pages it shows, so the absence of this log means that the second start opened
    // none. The page for 1234 appears in the first one's log instead.
    EXPECT_FALSE(fs::exists(tmp / "second.log"));
    EXPECT_TRUE(waitForLine(log, "GUIDE\\CONTEXT.HTM"));
    // "-1" is a window of its own, not handed over.
    EXPECT_EQ(run(web("portable"), {"-1", "--exit-after-paint"}, "own"), 0) << err("own");
    EXPECT_NE(out("own").find("painted"), std::string::npos);
    // A wait of zero seconds only asks: no value means that the process has not ended.
    EXPECT_FALSE(first->wait(std::chrono::seconds(0)).has_value()); // the first runs on

    EXPECT_EQ(run(web("portable"), {"--print-all", (tmp / "all.pdf").string()}, "print"), 0)
        << err("print");
    EXPECT_EQ(testsupport::slurp(tmp / "all.pdf").substr(0, 5), "%PDF-");
}

TEST(PortableCompile, NeedsThePortableProgramBesideTheProgram) {
    testsupport::TempDir dir;
    // Only the program is copied, so the folder has no portable program beside it and the compile
    // must fail.
    fs::copy_file(QP_QUILLPOST, dir / "quillpost");
    const std::string line = std::string(QP_COMPILE_TOOL) +
                             " '" QP_DEMO_WEB "/quillpost.htm' -o '" + (dir / "web").string() +
                             "' --stub '" + (dir / "quillpost").string() + "' --portable 2>'" +
                             (dir / "err").string() + "'";
    EXPECT_NE(std::system(line.c_str()), 0);
    EXPECT_NE(testsupport::slurp(dir / "err").find("there is no quillpost-portable beside"),
              std::string::npos)
        << testsupport::slurp(dir / "err");
    // A refused compile must not leave a web behind that could be taken for a finished one.
    EXPECT_FALSE(fs::exists(dir / "web"));
}

} // namespace
} // namespace portabletest
