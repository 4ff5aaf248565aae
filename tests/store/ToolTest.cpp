// Runs the quillpost-store tool on the demonstration web.

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Result = testsupport::CommandResult;
using testsupport::slurp;

// googletest builds a new fixture for each test, so each starts with its own temporary folder and
// no test sees another's files.
class StoreTool : public testing::Test {
protected:
    // Prefix comes before the tool on the command line.
    Result run(const std::string& args, const std::string& prefix = "") {
        // Only the tool's path is quoted here. Callers quote the paths inside args themselves, and
        // a prefix must end in a space because nothing else parts it from the tool.
        return testsupport::runCommand(prefix + "'" + QP_STORE_TOOL + "' " + args, dir_.path());
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    testsupport::TempDir dir_{"qp-tool"};
};

const fs::path DemoWeb = QP_DEMO_WEB;

TEST_F(StoreTool, PacksListsAndExtractsTheDemoWeb) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(path("stub.exe"), std::ios::binary) << "MZ stub program";
    Result pack =
        run("pack '" + DemoWeb.string() + "' '" + path("demo.qpw") + "' --stub '" +
            path("stub.exe") + "' --start QUILLPOST.HTM --caption 'Quillpost demonstration'");
    ASSERT_EQ(pack.status, 0) << pack.err;
    // rfind with position 0 can match only at the very start, so this asks whether the packed file
    // begins with the stub.
    EXPECT_EQ(slurp(path("demo.qpw")).rfind("MZ stub program", 0), 0u);

    Result list = run("list '" + path("demo.qpw") + "'");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("StartPage: QUILLPOST.HTM\n"), std::string::npos);
    EXPECT_NE(list.out.find("WebCaption: Quillpost demonstration\n"), std::string::npos);
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(DemoWeb)) {
        if (!e.is_regular_file()) continue;
        ++files;
        std::string stored;
        // Joins the parts of the relative path with backslashes, as the store names its entries:
        // guide/a.htm becomes guide\a.htm here and GUIDE\A.HTM in the listing.
        for (const auto& part : fs::relative(e.path(), DemoWeb)) {
            if (!stored.empty()) stored += '\\';
            stored += part.string();
        }
        std::string upper = stored;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The newline before and the tab after pin the whole name; without them A.HTM would also
        // be found at the tail of GUIDE\A.HTM.
        EXPECT_NE(list.out.find("\n" + upper + "\tOffset="), std::string::npos) << upper;

        // Looked up in another case than stored.
        Result extract =
            run("extract '" + path("demo.qpw") + "' '" + stored + "' '" + path("x") + "'");
        ASSERT_EQ(extract.status, 0) << extract.err;
        EXPECT_EQ(slurp(path("x")), slurp(e.path())) << stored;
    }
    // The loop shows that no file is missing from the listing; the equal count shows that no entry
    // is extra.
    EXPECT_NE(list.out.find("Entries: " + std::to_string(files) + "\n"), std::string::npos);
    // Keeps the test from passing on an empty or wrong folder, where the loop would check nothing.
    EXPECT_GE(files, 9);
}

TEST_F(StoreTool, PackStartsAtTheFirstPageOfTheRootFolder) {
    struct Case {
        std::vector<std::string> files;
        std::string start;
    };
    // In the first case b.html wins over zz.htm by name, and over aa/first.htm because the root
    // folder goes first. In the second the root holds no page, so the first one in guide is taken.
    // Without any page the start stays empty.
    const std::vector<Case> cases = {
        {{"aa/first.htm", "zz.htm", "b.html"}, "B.HTML"},
        {{"pics/a.gif", "guide/b.htm", "guide/a.htm", "x.txt"}, "GUIDE\\A.HTM"},
        {{"readme.txt"}, ""},
    };
    for (const auto& c : cases) {
        fs::path web = dir_ / "web";
        // Files left from the previous case would be packed too and could change the start page.
        // On the first round the folder does not exist, which remove_all accepts.
        fs::remove_all(web);
        for (const auto& f : c.files) {
            fs::create_directories((web / f).parent_path());
            std::ofstream(web / f) << "<p>" << f;
        }
        Result pack = run("pack '" + web.string() + "' '" + path("w.qpw") + "'");
        ASSERT_EQ(pack.status, 0) << pack.err;
        Result list = run("list '" + path("w.qpw") + "'");
        EXPECT_NE(list.out.find("StartPage: " + c.start + "\n"), std::string::npos) << list.out;
    }
    Result demo = run("pack '" + DemoWeb.string() + "' '" + path("demo.qpw") + "'");
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(run("list '" + path("demo.qpw") + "'").out.find("StartPage: QUILLPOST.HTM\n"),
              std::string::npos);
}

// Root reads any folder; without the capabilities that let it, it is held
// to the permissions like anyone else.
TEST_F(StoreTool, PackNamesTheFolderItCannotRead) {
    fs::path web = dir_ / "web", locked = web / "locked";
    fs::create_directories(locked);
    std::ofstream(web / "a.htm") << "<p>a";
    std::ofstream(locked / "b.htm") << "<p>b";
    fs::permissions(locked, fs::perms::none);
    // setpriv takes both capabilities out of the bounding set, so the tool does not get them back
    // when root executes it.
    const std::string asUser =
        ::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search " : "";
    Result pack = run("pack '" + web.string() + "' '" + path("w.qpw") + "'", asUser);
    // Permissions return before the checks, as an ordinary user cannot empty a folder that has
    // none.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(pack.status, 1);
    EXPECT_NE(pack.err.find("cannot read the folder " + locked.string()), std::string::npos)
        << pack.err;
    EXPECT_FALSE(fs::exists(path("w.qpw")));
}

TEST_F(StoreTool, CompressAndExpandEveryMethod) {
    fs::path page = DemoWeb / "quillpost.htm";
    for (const char* method : {"lzh", "rle", "none"}) {
        Result c = run(std::string("compress --method ") + method + " '" + page.string() + "' '" +
                       path("b") + "'");
        ASSERT_EQ(c.status, 0) << c.err;
        Result e = run("expand '" + path("b") + "' '" + path("back") + "'");
        ASSERT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(slurp(path("back")), slurp(page)) << method;
    }
    // Each round overwrites b, so this measures the block of the last method, none. For a page of
    // 10000 bytes it may be at most 19998 long.
    EXPECT_LT(fs::file_size(path("b")) + 1, fs::file_size(page) * 2);
}

TEST_F(StoreTool, ErrorsGoToStandardErrorWithStatus1) {
    std::ofstream(path("plain"), std::ios::binary) << "no web in here";
    std::string bad = slurp(DemoWeb / "quillpost.htm");
    // The literal contains zero bytes, so its length of 21 is given; without it the string would
    // end at the first zero.
    std::ofstream(path("badsum"), std::ios::binary)
        << std::string("WRAX\x1aLZH\x05\0\0\0\0\x01\0\0\0\0\0\0\0", 21) << "zzzzzzzz";
    struct Case {
        std::string args, message;
    };
    const std::vector<Case> cases = {
        {"list '" + path("plain") + "'", "Not a web store"},
        {"expand '" + path("badsum") + "' '" + path("o") + "'",
         "Bad checksum during expansion -- data may be invalid"},
        {"extract '" + path("plain") + "' X '" + path("o") + "'", "Not a web store"},
        {"compress --method zip a b", "--method is lzh, rle or none"},
        {"frobnicate", "unknown command frobnicate"},
        {"pack '" + DemoWeb.string() + "' '" + path("p.qpw") + "' --stub '" + path("missing") + "'",
         "missing"},
        {"pack '" + DemoWeb.string() + "' '" + path("p.qpw") + "' --start guide/missing.htm",
         "--start guide/missing.htm names no file under " + DemoWeb.string()},
    };
    // Every failure must give status 1 and its message on standard error, with standard output
    // left empty.
    for (const auto& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_FALSE(fs::exists(path("p.qpw"))) << "a failed pack leaves no file";
    EXPECT_FALSE(fs::exists(path("o"))) << "a failed expansion leaves no file";
    // Looks for any name that starts with p.qpw, which also catches a temporary file named after
    // the target with something appended.
    bool stray = false;
    for (const auto& e : fs::directory_iterator(dir_.path()))
        stray |= e.path().filename().string().rfind("p.qpw", 0) == 0;
    EXPECT_FALSE(stray) << "no temporary file left behind";
}

TEST_F(StoreTool, ExtractRefusesAReadOnlyTargetAndWritesThroughALink) {
    ASSERT_EQ(run("pack '" + DemoWeb.string() + "' '" + path("demo.qpw") + "'").status, 0);
    const std::string extract = "extract '" + path("demo.qpw") + "' QUILLPOST.HTM ";
    std::ofstream(path("locked")) << "kept";
    fs::permissions(path("locked"), fs::perms::owner_read);
    Result r = run(extract + "'" + path("locked") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("it is read-only"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(path("locked")), "kept");

    // The link's target is relative to the link's own folder and does not exist yet, so extraction
    // has to create page.htm through it. Putting a new file in the link's place would fail the
    // is_symlink check.
    fs::create_symlink("page.htm", path("link"));
    r = run(extract + "'" + path("link") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(path("link")));
    EXPECT_EQ(slurp(path("page.htm")), slurp(DemoWeb / "quillpost.htm"));
}

TEST_F(StoreTool, ListEscapesControlCharactersOfACraftedWeb) {
    fs::create_directories(path("web"));
    // The literal is split after \x9b because a hex escape takes in all hex digits that follow,
    // and the 1 would become part of it.
    std::ofstream(path("web") + "/a\x1b[2J\x9b" + "1m.htm") << "page";
    ASSERT_EQ(
        run("pack '" + path("web") + "' '" + path("w.qpw") + "' --caption 'x\x1b]0;t\x07'").status,
        0);
    Result list = run("list '" + path("w.qpw") + "'");
    ASSERT_EQ(list.status, 0) << list.err;
    // Neither control byte may reach the output raw, whether it came from the caption or the file
    // name.
    EXPECT_EQ(list.out.find('\x1b'), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find('\x9b'), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("WebCaption: x\\x1B]0;t\\x07\n"), std::string::npos) << list.out;
    // The name is stored in upper case, so m becomes M, while the x of each escape stays small:
    // escaping comes after the change of case.
    EXPECT_NE(list.out.find("A\\x1B[2J\\x9B1M.HTM\t"), std::string::npos) << list.out;
}

TEST_F(StoreTool, HelpDescribesEveryCommand) {
    Result help = run("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* c : {"compress", "expand", "pack", "list", "extract"}) {
        EXPECT_NE(help.out.find("quillpost-store " + std::string(c)), std::string::npos) << c;
    }
}

} // namespace
