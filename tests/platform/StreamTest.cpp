/*
 * Checks streams in memory and on disk, the replacement of a file only when its writer commits,
 * and the work files and folders that exist while a write is under way. Each test on disk has a
 * TempDir of its own and reads results back through a fresh FileStream, after the writer has gone
 * out of scope. Helpers turn text into bytes and back, so that expectations can be plain strings.
 * Failures to open, read or save are expected as EStreamError.
 */
#include "platform/Stream.h"
#include "platform/Exception.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Reads from the present position, not from the start: the buffer is sized by remaining(), so
// readExact asks for just what is left. After seek(1) in a file of four bytes this gives three.
std::string readAll(Stream& s) {
    std::string out(static_cast<std::size_t>(s.remaining()), '\0');
    s.readExact(std::span(reinterpret_cast<std::uint8_t*>(out.data()), out.size()));
    return out;
}

} // namespace

TEST(MemoryStream, WritesPastTheEndGrowAndSeekReadsBack) {
    MemoryStream m;
    m.write(bytes("hello"));
    // Position 8 is three past the five bytes written. The next write fills 5 to 7 with zero bytes
    // and puts its own at 8, hence the size of 9.
    m.seek(8);
    m.write(bytes("!"));
    EXPECT_EQ(m.size(), 9);
    m.seek(0);
    // The length is given because a string made from the literal alone would end at its first zero
    // byte.
    EXPECT_EQ(readAll(m), std::string("hello\0\0\0!", 9));
    // Reading left the position at 9; cutting the stream below it must pull it back to the new
    // end.
    m.truncate(2);
    EXPECT_EQ(m.position(), 2);
    EXPECT_EQ(m.str(), "he");
}

TEST(MemoryStream, ReadExactPastTheEndThrows) {
    MemoryStream m(bytes("ab"));
    // One byte more than the stream holds, so a short read has to be reported and not passed over.
    std::uint8_t buf[3];
    EXPECT_THROW(m.readExact(buf), EStreamError);
}

TEST(FileStream, RoundTripAndMissingFile) {
    testsupport::TempDir dir("qp-stream");
    auto path = dir / "roundtrip";
    {
        // The block closes the writer before the file is opened again for reading.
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
    // A work file bears its target's name, a dot and a suffix. A path that holds the target's path
    // and a dot would be one left over, from the abandoned write or the committed one.
    for (auto& e : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_EQ(e.path().string().find(path.string() + "."), std::string::npos) << e.path();
}

namespace {

std::string contents(const std::filesystem::path& file) {
    FileStream f(file.string(), FileStream::Mode::Read);
    return readAll(f);
}

// The commit is what makes the text reach the file; without it the target would keep its old
// content.
void save(const std::filesystem::path& file, std::string_view text) {
    SaveFile s(file.string());
    s.write(bytes(text));
    s.commit();
}

} // namespace

TEST(SaveFile, WritesThroughASymbolicLinkToTheFileItNames) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir("qp-stream");
    fs::create_directories(dir / "real");
    save(dir / "real" / "page", "old");
    // A relative link is resolved from the folder it stands in, so this names the page under the
    // test's folder whatever the current directory is.
    fs::create_symlink("real/page", dir / "link");
    fs::create_symlink("link", dir / "second");
    // The file this names does not exist yet. Saving must create it in the real folder and leave
    // the link a link.
    fs::create_symlink("real/new", dir / "dangling");
    save(dir / "second", "through two links");
    save(dir / "dangling", "made where the link points");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(contents(dir / "real" / "page"), "through two links");
    EXPECT_EQ(contents(dir / "real" / "new"), "made where the link points");
    // A link to itself never leads to a file, so following it has to end in an error and not run
    // on.
    fs::create_symlink("loop", dir / "loop");
    EXPECT_THROW(save(dir / "loop", "x"), EStreamError);
}

TEST(SaveFile, RefusesWhatAReplacementWouldLoseBeforeWritingAnything) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir("qp-stream");
    save(dir / "readonly", "kept");
    fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::group_read);
    save(dir / "linked", "kept");
    // A new file put in place of one name would leave the other name on the old content, so the
    // two would part.
    fs::create_hard_link(dir / "linked", dir / "other name");
    fs::create_directory(dir / "folder");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"readonly", "it is read-only"},
        {"linked", "hard links"},
        {"folder", "Is a directory"},
    };
    for (const auto& [name, message] : cases) {
        try {
            SaveFile s((dir / name).string());
            // The refusal is due in the constructor, before a byte is written; getting here means
            // that the target was accepted.
            ADD_FAILURE() << name << " was opened for writing";
        } catch (const EStreamError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot create file " + (dir / name).string()),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(contents(dir / "readonly"), "kept");
    EXPECT_EQ(contents(dir / "other name"), "kept");
    // The four are the read-only file, the two names of the linked file and the folder. A work
    // file would be a fifth.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 4); // no work file
}

TEST(SaveFile, ItsWorkFileSaysWhatAndWhoseItIs) {
    testsupport::TempDir dir("qp-stream");
    SaveFile s((dir / "out.pdf").string());
    // The SaveFile is still alive and uncommitted, so its work file is the only entry and the
    // target is not there yet.
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(dir.path()), {});
    ASSERT_EQ(files.size(), 1u);
    // Searching backwards from position 0 matches only a prefix; what follows the process number
    // and its dash is left open.
    EXPECT_EQ(files[0].filename().string().rfind(
                  "out.pdf.quillpost-part-" + std::to_string(::getpid()) + "-", 0),
              0u)
        << files[0];
}

TEST(WorkPath, OnlyTheLeftoversOfProcessesGoneAreRemoved) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir("qp-stream");
    const std::string target = (dir / "out").string();
    // A child that ends without cleaning up, as a killed write would.
    const pid_t child = ::fork();
    if (child == 0) {
        // Both objects are still in scope at _exit, which runs no destructors, so their file and
        // folder stay on disk.
        WorkPath file = WorkPath::fileBeside(target);
        WorkPath folder = WorkPath::folderIn(dir.path().string(), "compile");
        ::_exit(0);
    }
    // A failed fork gives -1, and waiting for that would mean waiting for any child. The wait also
    // reaps the child, whose number would otherwise still belong to a zombie.
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const WorkPath mine = WorkPath::fileBeside(target);
    const WorkPath myFolder = WorkPath::folderIn(dir.path().string(), "compile");
    const std::string pid = std::to_string(child);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified. Sorted, the two files beginning with "out" come first, so
    // index 2 is the first of the two folders.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0].rfind("out.quillpost-part-", 0), 0u);
    EXPECT_EQ(names[2].rfind("quillpost-compile-", 0), 0u);
    // The dashes on both sides keep process 123 from matching a name made by 1234.
    auto leftover = [&](const std::string& name) {
        return name.find("-" + pid + "-") != name.npos;
    };
    EXPECT_EQ(std::count_if(names.begin(), names.end(), leftover), 2);

    removeLeftovers(dir.path().string());
    EXPECT_TRUE(fs::exists(mine.path()));
    EXPECT_TRUE(fs::is_directory(myFolder.path()));
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(leftover(e.path().filename().string())) << e.path();
    fs::remove(mine.path());
    fs::remove(myFolder.path());
}
