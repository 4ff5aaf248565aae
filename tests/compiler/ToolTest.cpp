// Runs quillpost-compile as a user would and compares its output with the
// compiler's own.

#include "WebFixture.h"

#include "compiler/WebCompiler.h"
#include "platform/QtGifConverter.h"
#include "tests/support/Command.h"
#include "web/WebNavigation.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace fixture;

namespace {

using Result = testsupport::CommandResult;

// Each test runs the built tool as a separate process and looks at its exit status, its two output
// streams and the files it wrote.
class CompileTool : public WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        // The owner number is kept in the settings of this test alone.
        ::setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
    }

    // The tool's path is joined into the literal at compile time and quoted there. The arguments
    // go to the command line as they are, so paths among them have to pass through q().
    Result run(const std::string& args) {
        return testsupport::runCommand("'" QP_COMPILE_TOOL "' " + args, dir_.path());
    }
    // The single quotes keep spaces in a path from splitting it; the path itself must not contain
    // a single quote.
    std::string q(const fs::path& p) const { return "'" + p.string() + "'"; }

    // Reads the number back from the settings that the tool uses. A missing value gives 0, so call
    // this after the tool has run.
    std::int32_t ownerNumber() {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost");
        return s.value("OwnerNumber").toInt();
    }
};

TEST_F(CompileTool, WritesTheSameBytesAsTheCompilerForTheSameOptions) {
    const fs::path demo = QP_DEMO_WEB;
    Result r = run(
        q(demo / "quillpost.htm") + " -o " + q(path("demo")) + " --stub " + q(program()) +
        " --caption 'A demo' --mail-server smtp.example.org --no-copy --print-all"
        " --window clean --font-size large --expires 01/02/2031 --no-toolbar --jobs 3 --no-index");
    ASSERT_EQ(r.status, 0) << r.err;

    compiler::CompileRequest request;
    request.StartFile = demo / "quillpost.htm";
    request.Program = program();
    request.Target = path("mine");
    request.OwnerNumber = ownerNumber();
    compiler::CompileOptions& o = request.Options;
    o.WebCaption = "A demo";
    o.ServerAddr = "smtp.example.org";
    o.CopyEnabled = false;
    o.PrintAllEnabled = true;
    o.Window = compiler::InitialWindow::Clean;
    o.FontSize = compiler::BaseFontSize::Large;
    o.Expires = true;
    o.ExpiryDate = store::dateValue(2031, 2, 1);
    o.ToolbarShown = false;
    platform::QtGifConverter gifs;
    request.Gifs = &gifs;
    web::NavigationCollector navigation; // the tool stores the contents of every web
    request.Collectors = {&navigation};
    compiler::compileWeb(request);
    EXPECT_NE(request.OwnerNumber, 0);
    EXPECT_EQ(slurp(path("demo")), slurp(path("mine")));
    EXPECT_EQ(load(path("demo")).options.StartPage, "quillpost.htm");
    EXPECT_EQ(load(path("demo")).options.WebFlags & store::WebFlags::NoPanel, 0);

    // --no-panel sets the one flag a web compiled before never has.
    r = run(q(demo / "quillpost.htm") + " -o " + q(path("plain")) + " --stub " + q(program()) +
            " --no-panel --no-index");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(load(path("plain")).options.WebFlags & store::WebFlags::NoPanel,
              store::WebFlags::NoPanel);
}

TEST_F(CompileTool, ChecksLinksMapsAndAlternates) {
    writeSampleWeb();
    spit(web() / "broken.htm",
         "<html>\n<a href=\"sub/page.htm\">fine</a>\n"
         "<!-- <img src=\"hidden.gif\"> -->\n"
         "<IMG SRC=\"pics/none.gif\"> <a href='http://example.org/'>out</a>\n"
         "<a href=\"#top\">top</a> <a href=\"map.map\"><img src=pics/logo.gif ismap></a>\n"
         "<a href=\"mailto:a@example.org\">mail</a><a\nhref=gone.htm>x</a>\n"
         "<a href=\"../notes.txt\">a document beside the program</a>\n");
    spit(web() / "map.map", "RECT index.htm 0,0 10,10\r\nRECT (1,x) (3,4) index.htm\r\n"
                            "POLY (0,0) (5,0) (0,5) nowhere.htm\r\nDEFAULT README\r\n");
    spit(web() / "closed.htm", "<!--SecurityDLL=lock--><!--SecurityAlternate=missing.htm-->");
    // On a file system that tells case apart this is a second file beside README, but in the web
    // the two share one name, so one of them cannot be reached.
    spit(web() / "Readme", "hidden by README");
    const std::string args =
        q(web() / "index.htm") + " -o " + q(path("out")) + " --stub " + q(program());
    // With --check the findings are printed, yet the status stays 0 and the target is written.
    // With --strict the same six findings give status 2 and no target.
    Result r = run(args + " --check");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "BROKEN.HTM:4: image pics/none.gif is not in the web\n"
                     "BROKEN.HTM:7: link gone.htm is not in the web\n"
                     "MAP.MAP:2: 'x' is not a valid integer value\n"
                     "MAP.MAP:3: map target nowhere.htm is not in the web\n"
                     "CLOSED.HTM: protected page's alternate missing.htm is not in the web\n"
                     "README: another file of this name comes first; " +
                         (web() / "Readme").string() + " is never shown\n");
    EXPECT_TRUE(fs::exists(path("out")));

    // Removed so that the last check speaks for the strict run alone.
    fs::remove(path("out"));
    r = run(args + " --strict");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("6 findings"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(CompileTool, ChecksContentsEntriesAndKeywordsThatLeadNowhere) {
    writeSampleWeb();
    spit(web() / "toc.htm", "<ul><li><a href=\"index.htm\">Home</a>"
                            "<li>Part<ul><li><a href=\"sub/gone.htm#x\">Gone</a></ul>"
                            "<li><a href=\"http://example.org/\">Away</a></ul>");
    spit(web() / "closed.htm", "<!--SecurityDLL=lock--><meta name=keywords content=\"secret, "
                               "shared\">");
    spit(web() / "shut.htm", "<!--SecurityDLL=lock--><!--SecurityAlternate=index.htm-->"
                             "<meta name=keywords content=\"alternate\">");
    spit(web() / "open.htm", "<meta name=keywords content=\"Shared\">");
    Result r = run(q(web() / "index.htm") + " -o " + q(path("out")) + " --stub " + q(program()) +
                   " --check --no-index");
    ASSERT_EQ(r.status, 0) << r.err;
    // The link is reported as every link is, and then as what the reader's
    // contents lose.
    EXPECT_EQ(r.out, "TOC.HTM:1: link sub/gone.htm#x is not in the web\n"
                     "TOC.HTM: contents entry \"Gone\" leads to sub/gone.htm#x, which is not in "
                     "the web\n"
                     "CLOSED.HTM: index keyword \"secret\" leads only to protected pages without "
                     "an alternate\n");
}

TEST_F(CompileTool, TheDemoWebChecksClean) {
    const fs::path demo = QP_DEMO_WEB;
    // A strict run fails on findings, so status 0 and empty output mean that the demo web has
    // none.
    Result r = run(q(demo / "quillpost.htm") + " -o " + q(path("demo")) + " --stub " +
                   q(program()) + " --strict");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

TEST_F(CompileTool, RefusesAReadOnlyTargetAndWritesThroughALink) {
    writeSampleWeb();
    const std::string compile =
        q(web() / "index.htm") + " --stub " + q(program()) + " --no-index -o ";
    const std::string security = "--make-security secure 5 -o ";
    for (const std::string& command : {compile, security}) {
        spit(path("locked"), "the author's");
        fs::permissions(path("locked"), fs::perms::owner_read);
        Result r = run(command + q(path("locked")));
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_NE(r.err.find("Cannot create file " + path("locked").string() + ": it is read-only"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(slurp(path("locked")), "the author's");
        fs::remove(path("locked"));

        spit(path("real"), "old");
        fs::create_symlink("real", path("link"));
        r = run(command + q(path("link")));
        EXPECT_EQ(r.status, 0) << command << r.err;
        EXPECT_TRUE(fs::is_symlink(path("link")));
        EXPECT_GT(fs::file_size(path("real")), 3u) << command;
        fs::remove(path("link"));
        fs::remove(path("real"));
    }
}

TEST_F(CompileTool, RefusesToWriteOverAPageOfTheWebEvenWhenChecking) {
    writeSampleWeb();
    const std::string page = slurp(web() / "index.htm");
    for (const std::string check : {"", " --check"}) {
        Result r = run(q(web() / "index.htm") + " --stub " + q(program()) + check + " -o " +
                       q(web() / "index.htm"));
        EXPECT_EQ(r.status, 1) << check;
        EXPECT_NE(r.err.find("it is INDEX.HTM of the web being compiled"), std::string::npos)
            << r.err;
        EXPECT_EQ(slurp(web() / "index.htm"), page);
    }
}

TEST_F(CompileTool, ReportsErrorsWithStatusOne) {
    writeSampleWeb();
    const std::string start = q(web() / "index.htm");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {start + " -o " + q(path("out")) + " --stub " + q(path("none")), "none"},
        {start + " -o " + q(path("out")) + " --stub " + q(program()) + " --expires 31/02/2030",
         "--expires"},
        {start + " -o " + q(path("out")) + " --stub " + q(program()) + " --expires 29/02/2100",
         "--expires"},
        {start + " -o " + q(path("out")) + " --stub " + q(program()) + " --expires 29/02/1900",
         "--expires"},
        {start + " -o " + q(path("out")) + " --window wide", "--window is one of"},
        {start + " -o " + q(path("out")) + " --jobs 0", "--jobs"},
        {start, "-o OUT"},
        {q(web() / "none.htm") + " -o " + q(path("out")), "no page"},
        {"--make-security ../x 5 -o " + q(path("x.so")), "1 to 8 letters"},
    };
    for (const auto& [args, message] : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << "\n" << r.err;
    }
    EXPECT_FALSE(fs::exists(path("out")));
    EXPECT_EQ(run("--help").status, 0);
}

} // namespace
