// Runs quillpost-search on the demonstration web, as a folder and compiled.

#include "search/IndexCodec.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path DemoWeb = QP_DEMO_WEB;

using testsupport::slurp;

// Googletest builds a fresh fixture for each test, so every test has a dir_ of its own and files
// left by one are not seen by the next.
class SearchTool : public testing::Test {
protected:
    using Result = testsupport::CommandResult;

    // args goes onto the command line as it stands, so callers put the shell quotes round paths
    // and queries themselves.
    Result run(const std::string& args) {
        return testsupport::runCommand(std::string("'") + QP_SEARCH_TOOL + "' " + args,
                                       dir_.path());
    }

    // The demo web compiled by quillpost-compile, with its index unless left
    // out.
    std::string compile(bool withIndex, int jobs = 4) {
        // The job count is part of the name, demo4 or demo1, so that two compiles can lie side by
        // side and be compared. A second call with the same count writes the same file again, and
        // without an index the name is plain whatever the count.
        const fs::path out = dir_ / (withIndex ? "demo" + std::to_string(jobs) : "plain");
        // The unnamed stream is closed at the end of this statement, so the stub is complete on
        // disk before the compiler reads it.
        std::ofstream(dir_ / "stub", std::ios::binary) << "MZ stub program";
        const std::string cmd =
            std::string("'") + QP_COMPILE_TOOL + "' '" + (DemoWeb / "quillpost.htm").string() +
            "' -o '" + out.string() + "' --stub '" + (dir_ / "stub").string() + "' --jobs " +
            std::to_string(jobs) + (withIndex ? "" : " --no-index") + " 2>/dev/null";
        // An ASSERT would need a function returning void. After a failed compile the path is
        // returned all the same, and the caller's own checks fail next.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // The path comes back already quoted for run(); code that opens the file itself builds the
        // path from dir_ instead.
        return "'" + out.string() + "'";
    }

    testsupport::TempDir dir_{"qp-search"};
};

const std::string Demo = "'" + DemoWeb.string() + "'";

TEST_F(SearchTool, FolderAndCompiledWebGiveTheSamePages) {
    Result folder = run(Demo + " 'compiled'");
    ASSERT_EQ(folder.status, 0) << folder.err;
    // rfind with position 0 can match only at the very start, so a result of 0 means "starts
    // with". A folder's pages keep their names on disk, while the compiled web gives them in
    // capitals with backslashes.
    EXPECT_EQ(folder.out.rfind("guide/store.htm\tThe compiled web\t", 0), 0u) << folder.out;
    EXPECT_NE(folder.out.find("[compiled]"), std::string::npos);

    Result compiled = run(compile(true) + " 'compiled' --limit 1");
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    // Silence here shows that the stored index was used: without one the tool says so on standard
    // error, as the last case of this test expects.
    EXPECT_EQ(compiled.err, "");
    EXPECT_EQ(compiled.out.rfind("GUIDE\\STORE.HTM\tThe compiled web\t", 0), 0u) << compiled.out;
    EXPECT_EQ(std::count(compiled.out.begin(), compiled.out.end(), '\n'), 1);

    // The double quotes reach the tool inside the shell's single quotes and make the two words one
    // phrase.
    Result json = run(compile(true) + " '\"compiled web\"' --json");
    ASSERT_EQ(json.status, 0) << json.err;
    // The four backslashes in this literal are two in the output, which is JSON's way of writing
    // the single one in the name.
    EXPECT_NE(json.out.find("\"name\": \"GUIDE\\\\STORE.HTM\""), std::string::npos) << json.out;

    // The index is the same however many threads compress.
    compile(true, 1);
    // demo4 is left from the calls of compile() above, which use the default of four jobs.
    EXPECT_EQ(slurp(dir_ / "demo1"), slurp(dir_ / "demo4"));

    // Without a stored index the pages are indexed on the spot.
    Result plain = run(compile(false) + " 'compiled'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find("has no stored index"), std::string::npos);
    EXPECT_EQ(plain.out.rfind("GUIDE\\STORE.HTM\t", 0), 0u) << plain.out;
}

// A compiled web with a protected page, searched with and without the
// security library that opens it. The settings and data folders are the
// test's own, so owner number and library are too.
TEST_F(SearchTool, ProtectedPagesNeedTheirLibrary) {
    const fs::path web = dir_ / "web", data = dir_ / "data" / "Quillpost" / "Quillpost";
    fs::create_directories(web);
    fs::create_directories(data);
    std::ofstream(web / "index.htm") << "<title>Start</title>Welcome.";
    std::ofstream(web / "secret.htm")
        << "<!--SecurityDLL=secure--><!--SecurityLevel=5--><!--SecurityAlternate=public.htm-->"
           "<title>Secret</title>The treasure lies under the oak.";
    std::ofstream(web / "public.htm") << "<title>Ask first</title>Ask for access.";
    std::ofstream(dir_ / "stub") << "MZ stub program";
    // Assignments in front of a command hold for that command alone, so the test's own environment
    // stays as it was.
    const std::string env = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' XDG_DATA_HOME='" +
                            (dir_ / "data").string() + "' ";
    auto tool = [&](const char* path, const std::string& args) {
        const std::string cmd = env + "'" + path + "' " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    };
    // Only index.htm is named and it links to nothing, yet the searches below find its neighbours:
    // the compiler takes in the pages of the folder.
    ASSERT_EQ(tool(QP_COMPILE_TOOL, "'" + (web / "index.htm").string() + "' -o '" +
                                        (dir_ / "web.qpw").string() + "' --stub '" +
                                        (dir_ / "stub").string() + "'"),
              0);
    // Gives the first field of the first line, so "PUBLIC.HTM\tAsk first..." becomes "PUBLIC.HTM".
    // Standard error goes to the same file and output without a tab is returned whole, so an empty
    // result means that the tool printed nothing at all.
    auto search = [&](const std::string& query) {
        const std::string cmd = env + "'" + QP_SEARCH_TOOL + "' '" + (dir_ / "web.qpw").string() +
                                "' '" + query + "' >'" + (dir_ / "out").string() + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string out = slurp(dir_ / "out");
        return out.substr(0, out.find('\t'));
    };
    // Without the library the secret's words find nothing, not even its
    // alternate; the alternate's own words find it.
    EXPECT_EQ(search("treasure"), "");
    EXPECT_EQ(search("access"), "PUBLIC.HTM");
    // The page asks for level 5, so a library of level 4 leaves it hidden. Each round overwrites
    // secure.so, while the web stays as compiled. The first pair spells out its type because a
    // bare brace list gives the compiler nothing to deduce it from.
    for (const auto& [level, shown] : {std::pair{"5", "SECRET.HTM"}, {"4", ""}}) {
        ASSERT_EQ(tool(QP_COMPILE_TOOL, std::string("--make-security secure ") + level + " -o '" +
                                            (data / "secure.so").string() + "'"),
                  0);
        EXPECT_EQ(search("treasure"), shown) << "a library of level " << level;
        EXPECT_EQ(search("access"), "PUBLIC.HTM");
    }
    // The index every reader has holds nothing of the secret.
    platform::FileStream file((dir_ / "web.qpw").string(), platform::FileStream::Mode::Read);
    store::WebReader reader(file);
    // The index is stored under the block format's custom method, so the codec has to be in place
    // before ExpandEntry.
    search::useIndexCodec(reader.compressor());
    platform::MemoryStream index;
    reader.ExpandEntry(reader.FindEntry(store::SearchIndexEntry), index);
    // Checked first, since an empty or still coded index would pass the searches for absent words
    // below without proving anything.
    ASSERT_NE(index.str().find("PUBLIC.HTM"), std::string::npos);
    for (const char* word : {"SECRET", "Secret", "treasure", "oak"})
        EXPECT_EQ(index.str().find(word), std::string::npos) << word;
}

// The contents and the index, for scripts: the demo web's contents page as
// a folder and compiled, and a protected page that shows as its alternate
// until a library opens it.
TEST_F(SearchTool, PrintsTheContentsAndTheIndexAsTheReaderMaySeeThem) {
    Result folder = run(Demo + " --contents");
    ASSERT_EQ(folder.status, 0) << folder.err;
    EXPECT_EQ(folder.out.rfind("1\tWelcome to Quillpost\tquillpost.htm\n"
                               "1\tReading a web\t\n"
                               "2\tReading a web\tguide/viewer.htm\n",
                               0),
              0u)
        << folder.out;
    // The newline at the front of the expected text ties the keyword to the start of a line, so a
    // longer keyword with the same ending cannot match.
    Result compiled = run(compile(true) + " --index");
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_NE(compiled.out.find("\nimage maps\tImage maps\tGUIDE\\MAPS.HTM\n"), std::string::npos)
        << compiled.out;

    const fs::path web = dir_ / "web", data = dir_ / "data" / "Quillpost" / "Quillpost";
    fs::create_directories(web);
    fs::create_directories(data);
    std::ofstream(web / "index.htm") << "<title>Start</title><meta name=keywords content=start>";
    // The keyword list yields two index lines, oak and treasure, and the h2 yields a contents line
    // of level 2 below the page's own.
    std::ofstream(web / "secret.htm")
        << "<!--SecurityDLL=secure--><!--SecurityLevel=5--><!--SecurityAlternate=public.htm-->"
           "<title>Secret</title><meta name=keywords content=\"oak, treasure\"><h2>Map</h2>";
    std::ofstream(web / "public.htm") << "<title>Ask first</title>";
    const std::string env = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' XDG_DATA_HOME='" +
                            (dir_ / "data").string() + "' ";
    // Returns what the tool prints on standard output. Each call overwrites the same file, so the
    // result is read before the next call.
    const auto tool = [&](const char* path, const std::string& args) {
        const std::string cmd =
            env + "'" + path + "' " + args + " >'" + (dir_ / "out").string() + "' 2>/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return slurp(dir_ / "out");
    };
    std::ofstream(dir_ / "stub") << "MZ stub program";
    tool(QP_COMPILE_TOOL, "'" + (web / "index.htm").string() + "' -o '" +
                              (dir_ / "web.qpw").string() + "' --stub '" +
                              (dir_ / "stub").string() + "'");
    const std::string qpw = "'" + (dir_ / "web.qpw").string() + "'";
    // Without the library the secret's place leads to its alternate.
    EXPECT_EQ(tool(QP_SEARCH_TOOL, qpw + " --contents"),
              "1\tStart\tINDEX.HTM\n1\tAsk first\tPUBLIC.HTM\n1\tAsk first\tPUBLIC.HTM\n");
    EXPECT_EQ(tool(QP_SEARCH_TOOL, qpw + " --index"), "start\tStart\tINDEX.HTM\n");
    tool(QP_COMPILE_TOOL, "--make-security secure 5 -o '" + (data / "secure.so").string() + "'");
    // The web was not compiled again. The library alone turns the third line from the alternate
    // into the secret page and adds its heading, so the choice is made when the tool runs.
    EXPECT_EQ(tool(QP_SEARCH_TOOL, qpw + " --contents"),
              "1\tStart\tINDEX.HTM\n1\tAsk first\tPUBLIC.HTM\n1\tSecret\tSECRET.HTM\n"
              "2\tMap\tSECRET.HTM\n");
    // The lines are ordered by keyword, not by page: oak and treasure of one page stand on either
    // side of start.
    EXPECT_EQ(tool(QP_SEARCH_TOOL, qpw + " --index"),
              "oak\tSecret\tSECRET.HTM\nstart\tStart\tINDEX.HTM\ntreasure\tSecret\tSECRET.HTM\n");
}

TEST_F(SearchTool, AFolderLeavesOutWhatTheCompilerLeavesOut) {
    std::ofstream((dir_ / "page.htm").string()) << "<title>Page</title>zyzzyva";
    std::ofstream((dir_ / "notes.txt").string()) << "zyzzyva";
    fs::create_directories(dir_ / ".git");
    std::ofstream((dir_ / ".git" / "HEAD").string()) << "zyzzyva";
    Result r = run("'" + dir_.path().string() + "' zyzzyva");
    EXPECT_EQ(r.status, 0) << r.err;
    // All three files hold the word, so comparing the whole output shows that the text file and
    // the one under .git were passed over.
    EXPECT_EQ(r.out, "page.htm\tPage\t[zyzzyva]\n");
}

TEST_F(SearchTool, NothingFoundIsNoError) {
    Result none = run(Demo + " 'zyzzyva'");
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    Result json = run(compile(true) + " 'zyzzyva' --json");
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
}

TEST_F(SearchTool, ErrorsExitWithStatusOne) {
    const std::string web = compile(true);
    // Damage the index entry's block: it is the last before the directory.
    std::string bytes = slurp(dir_ / "demo4");
    // The stream gets a copy of the bytes, so the string can be changed below once the entry's
    // offset is known.
    platform::MemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    store::WebReader probe(stream);
    const auto& entry =
        probe.directory()[static_cast<std::size_t>(probe.FindEntry(store::SearchIndexEntry))];
    // The index is coded with zlib page by page under the block format's
    // custom method; its table of parts, which every search reads, follows
    // the block's header (21 bytes) and the table's sizes (24).
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(entry.def.Offset), 8), "WRAX\x1AZPG");
    // The table starts at 21 + 24 = 45 bytes into the block, so this is its third byte. An
    // exclusive or with a value other than zero changes the byte whatever it held.
    bytes[static_cast<std::size_t>(entry.def.Offset + 21 + 24 + 2)] ^= 0x55;
    std::ofstream(dir_ / "damaged.qpw", std::ios::binary) << bytes;
    std::ofstream(dir_ / "notaweb.htm") << "<p>hello";

    // Each case pairs the arguments with a piece of the message expected on standard error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"'" + (dir_ / "damaged.qpw").string() + "' web", "The search index cannot be read"},
        {"'" + (dir_ / "notaweb.htm").string() + "' web", "neither a web folder nor"},
        {"'" + (dir_ / "missing").string() + "' web", "missing"},
        {Demo + " '***'", "no word to look for"},
        {Demo + " web --limit 0", "--limit takes a number"},
        {Demo + " web --frobnicate", "unknown option"},
        {Demo, "give a web and a query"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

} // namespace

namespace {

// Adds nothing to the fixture but a suite name of its own; run() and dir_ are inherited.
class SearchToolOnCraftedWeb : public SearchTool {};

TEST_F(SearchToolOnCraftedWeb, EscapesControlsAndNamesThePagesItCannotRead) {
    const fs::path web = dir_ / "web";
    fs::create_directories(web);
    // A name that would set the terminal's title and colour.
    const std::string evil = "a\x1b]0;owned\x07\x1b[31m.htm";
    // The title carries an escape sequence too, so the checks on the output cover the title as
    // well as the name.
    std::ofstream(web / evil) << "<title>T\x1b[2Jitle</title>findme";
    std::ofstream(web / "plain.htm") << "<title>Plain</title>findme";
    // The link's target does not exist, so opening it fails even for root, and this case needs no
    // condition.
    fs::create_symlink("nowhere.htm", web / "gone.htm");
    const bool root = ::geteuid() == 0; // root reads any file whatever its mode
    if (!root) {
        std::ofstream(web / "locked.htm") << "findme";
        // The folder can still be removed afterwards, because deleting a file takes rights on its
        // folder and not on the file.
        fs::permissions(web / "locked.htm", fs::perms::none);
    }
    Result r = run("'" + web.string() + "' findme");
    // Pages that cannot be read are named on standard error but do not make the search fail.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\x07'), std::string::npos) << r.out;
    // Each control byte comes out as four plain characters, so the byte 1B is printed as a
    // backslash, an x and two capital hex digits.
    EXPECT_NE(r.out.find("a\\x1B]0;owned\\x07\\x1B[31m.htm"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("plain.htm"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("cannot read gone.htm"), std::string::npos) << r.err;
    if (!root) {
        EXPECT_NE(r.err.find("cannot read locked.htm"), std::string::npos) << r.err;
    }
}

} // namespace
