// The web compiler: the special comments, the walk and its names, GIFs
// stored as bitmaps, and the same bytes from any number of threads.

#include "WebFixture.h"

#include "compiler/SpecialComments.h"
#include "compiler/WebCompiler.h"
#include "platform/QtGifConverter.h"
#include "store/StoreError.h"
#include "tests/support/AddressSpace.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

#include <atomic>
#include <csignal>
#include <malloc.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

using namespace store;
using namespace compiler;
using namespace fixture;

namespace {

struct CommentCase {
    const char* page;
    TCompDef expected;
};

// Only the fields a page's comments can set; Offset, Size and TransparentColor keep their
// defaults, so a whole TCompDef can be compared with what the scanner filled in.
TCompDef fields(std::int32_t print, std::int32_t level, std::int32_t help, std::string dll = {},
                std::string alternate = {}) {
    TCompDef d;
    d.PrintSequence = print;
    d.SecurityLevel = level;
    d.HelpContext = help;
    d.SecurityDLL = std::move(dll);
    d.SecurityAlternate = std::move(alternate);
    return d;
}

TEST(SpecialComments, ReadsTheTagsAsTheCompilerDoes) {
    // Sixty-four letters leave the alternate empty, while sixty are kept whole: a value that is
    // too long is dropped, not shortened as the library name is. Both strings need names of their
    // own because the table below keeps only pointers to their characters.
    const std::string longAlternate =
        "<!--SecurityDLL=s--><!--SecurityAlternate=" + std::string(64, 'a') + "-->";
    const std::string fitsExactly =
        "<!--SecurityDLL=s--><!--SecurityAlternate=" + std::string(60, 'a') + "-->";
    // Tag names match in either case and the first of two equal tags wins, so 7 then 9 gives 7.
    // Numbers are read from their leading digits: 0042abc gives 42, -5 gives 0, and a number too
    // large stops at INT32_MAX. A level counts only beside a SecurityDLL, whose name is cut to
    // eight characters, and a tag without its end gives nothing.
    const std::vector<CommentCase> cases = {
        {"<!--PrintSequence=12-->", fields(12, 0, 0)},
        {"<!--PrintSequence=x-->", fields(0, 0, 0)},
        {"<!--printsequence=5-->", fields(5, 0, 0)},
        {"<!--PrintSequence=-5-->", fields(0, 0, 0)},
        {"<!--PrintSequence=7--><!--PrintSequence=9-->", fields(7, 0, 0)},
        {"<!--HelpContext=0042abc-->", fields(0, 0, 42)},
        {"<!--HelpContext=99999999999999-->", fields(0, 0, INT32_MAX)},
        {"<!--SecurityLevel=3-->", fields(0, 0, 0)},
        {"<!--SecurityLevel=3--><!--securitydll=Secure-->", fields(0, 3, 0, "Secure")},
        {"<!--SecurityDLL=averylongname--><!--SecurityAlternate=alt.htm-->",
         fields(0, 0, 0, "averylon", "alt.htm")},
        {"<!--SecurityDLL=no end", fields(0, 0, 0)},
        {longAlternate.c_str(), fields(0, 0, 0, "s", "")},
        {fitsExactly.c_str(), fields(0, 0, 0, "s", std::string(60, 'a'))},
    };
    for (const auto& c : cases) {
        TCompDef got;
        std::string page = c.page;
        // The scanner takes a byte span, not a C string, so the length is passed along with the
        // pointer.
        scanSpecialComments({reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}, got);
        EXPECT_EQ(got, c.expected) << c.page;
    }
}

TEST(SpecialComments, StopAtTheFirstZeroAndAtTheSpan) {
    auto scan = [](const std::string& page) {
        TCompDef d;
        scanSpecialComments({reinterpret_cast<const std::uint8_t*>(page.data()), page.size()}, d);
        return d.HelpContext;
    };
    // The explicit length of 22 keeps the zero inside the string; without it the std::string would
    // end after the x and the tag would never reach the scanner.
    EXPECT_EQ(scan(std::string("x\0<!--HelpContext=4-->", 22)), 0);
    const std::string tag = "<!--HelpContext=12";
    // Ends right at the span: whole when the page is that long, one digit
    // short when the page is longer.
    std::string page = std::string(SpecialCommentSpan - tag.size(), ' ') + tag;
    EXPECT_EQ(scan(page), 12);
    // The three added characters push the page past the span, so its last byte is no longer read
    // and 12 becomes 1.
    EXPECT_EQ(scan(page + "-->"), 1);
}

// The last extension decides, in either case: page.htm.bak is not stored although .htm occurs in
// it. A name with no dot counts as a page, but a bare trailing dot or a leading one does not. The
// match is not loose for pictures: jpg is taken, Jpeg is not.
TEST(StoredKind, TakesPagesPicturesMapsAndFilesWithoutExtension) {
    const std::vector<std::pair<const char*, std::optional<WebFile::Kind>>> cases = {
        {"a.htm", WebFile::Page},  {"A.HTML", WebFile::Page}, {"a.htmx", WebFile::Page},
        {"README", WebFile::Page}, {"a.GIF", WebFile::Gif},   {"a.jpg", WebFile::Other},
        {"a.Jpeg", std::nullopt},  {"a.bmp", WebFile::Other}, {"a.png", WebFile::Other},
        {"a.map", WebFile::Other}, {"a.txt", std::nullopt},   {"page.htm.bak", std::nullopt},
        {".hidden", std::nullopt}, {"a.", std::nullopt},
    };
    for (auto [name, kind] : cases) EXPECT_EQ(storedKind(name), kind) << name;
}

TEST(ExpiryDate, ReadsDayMonthYear) {
    EXPECT_EQ(parseExpiryDate("31/12/2027"), dateValue(2027, 12, 31));
    // The day comes first and single digits are accepted, so this is 1 February, not 2 January.
    EXPECT_EQ(parseExpiryDate("1/2/2028"), dateValue(2028, 2, 1));
    EXPECT_EQ(parseExpiryDate("29/02/2028"), dateValue(2028, 2, 29));
    // Centuries leap only every four hundred years.
    EXPECT_EQ(parseExpiryDate("29/02/2000"), dateValue(2000, 2, 29));
    // Besides days and months that don't exist, these cover the wrong field order, trailing text,
    // empty parts, a sign and a day of three digits.
    for (const char* bad : {"29/02/2100", "29/02/1900", "29/02/2027", "32/01/2027", "01/13/2027",
                            "2027-01-01", "1/1/27x", "", "//", "-1/01/2027", "001/01/2027"})
        EXPECT_FALSE(parseExpiryDate(bad)) << bad;
}

TEST(WebFlags, FollowTheChoices) {
    CompileOptions o;
    using namespace WebFlags;
    // The whole value is compared, so a stray bit fails as surely as a lacking one.
    EXPECT_EQ(webFlags(o), CopyEnabled | PrintEnabled | FontMedium | WindowNormal | ToolbarShown |
                               StatusBarShown);
    // The reset matters, since the expected value below lists every bit. Window and font size each
    // give one bit in place of the default's: CleanScreen replaces WindowNormal and FontLargest
    // replaces FontMedium.
    o = {};
    o.CopyEnabled = o.PrintEnabled = o.ToolbarShown = o.StatusBarShown = false;
    o.PrintAllEnabled = o.PresentationLocked = o.Expires = true;
    o.Window = InitialWindow::Clean;
    o.FontSize = BaseFontSize::Largest;
    EXPECT_EQ(webFlags(o),
              PrintAllEnabled | PresentationLocked | Expires | CleanScreen | FontLargest);
}

// The fields the page gave, without where its block lies.
TCompDef pageFields(TCompDef d) {
    d.Offset = d.Size = 0;
    return d;
}

// Compiles the fixture's web with fixed options, so that tests differ only in target, thread count
// and events. The owner number and caption set here are the ones the first test reads back from
// the store.
class Compiler : public WebTest {
protected:
    CompileReport compile(const fs::path& target, unsigned jobs = 1,
                          const CompileEvents& events = {}) {
        CompileRequest r;
        r.StartFile = web() / "index.htm";
        r.Program = program();
        r.Target = target;
        r.OwnerNumber = 0x1234567;
        r.Jobs = jobs;
        // The converter belongs to the fixture and outlives the request, which holds just its
        // address.
        r.Gifs = &gifs_;
        r.Options.WebCaption = "Sample";
        return compileWeb(r, events);
    }
    platform::QtGifConverter gifs_;
};

// Follows the sample web through a compile and back: the program comes first in the output, then
// names, options, page fields and contents are read from what was stored.
TEST_F(Compiler, StoresTheWebUnderRelativeUpperCaseNames) {
    writeSampleWeb();
    compile(path("out"));
    // rfind with position 0 is a test for a prefix: the output must begin with the program image.
    EXPECT_EQ(slurp(path("out")).rfind("MZ program image", 0), 0u);
    EXPECT_NE(fs::status(path("out")).permissions() & fs::perms::owner_exec, fs::perms::none);
    LoadedWeb w = load(path("out"));
    std::vector<std::string> names;
    for (const auto& e : w.directory) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"INDEX.HTM", "MAP.MAP", "PICS\\LOGO.GIF",
                                               "PICS\\PHOTO.JPG", "README", "SUB\\PAGE.HTML"}));
    // The start page keeps the case it was given, unlike the directory names above.
    EXPECT_EQ(w.options.StartPage, "index.htm");
    EXPECT_EQ(w.options.WebCaption, "Sample");
    EXPECT_EQ(w.options.OwnerNumber, 0x1234567);
    const auto& dir = w.directory;
    // The print sequence and help context come from the page's own comments. Offset and Size are
    // cleared first because they depend on how well the blocks before it compressed.
    EXPECT_EQ(pageFields(dir[dir.FindEntry("index.htm")].def), fields(12, 0, 7));
    EXPECT_EQ(pageFields(dir[dir.FindEntry("readme")].def), fields(0, 0, 3));
    EXPECT_EQ(pageFields(dir[dir.FindEntry("sub\\page.html")].def),
              fields(0, 5, 0, "secure", "index.htm"));
    EXPECT_EQ(pageFields(dir[dir.FindEntry("map.map")].def), fields(0, 0, 0));
    // The name is asked for in mixed case although it is stored in capitals, so the lookup has to
    // ignore case.
    EXPECT_EQ(expand(path("out"), "Sub\\Page.html"), slurp(web() / "Sub" / "Page.html"));
    EXPECT_EQ(expand(path("out"), "PICS\\PHOTO.JPG"), slurp(web() / "pics" / "photo.jpg"));
}

// The GIF keeps its stored name but its block holds a BMP, with the transparent colour moved to
// the directory entry.
TEST_F(Compiler, StoresAGifAsAPaletteBitmapWithItsTransparentColour) {
    writeSampleWeb();
    compile(path("out"));
    LoadedWeb w = load(path("out"));
    const TCompDef& gif = w.directory[w.directory.FindEntry("PICS\\LOGO.GIF")].def;
    EXPECT_EQ(gif.TransparentColor, platform::rgb(10, 20, 30));
    std::string bmp = expand(path("out"), "PICS\\LOGO.GIF");
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bmp.data()),
                                    static_cast<int>(bmp.size()), "BMP");
    ASSERT_FALSE(image.isNull());
    // In a BMP the 14-byte file header is followed by the info header, whose bit count lies 14
    // bytes in, hence byte 28. Eight bits mean one palette index per pixel.
    EXPECT_EQ(bmp[28], 8); // bits per pixel
    EXPECT_EQ(image.size(), QSize(4, 2));
    // The transparent pixel is painted in the very colour the entry names, so a viewer can find it
    // by comparing colours.
    EXPECT_EQ(image.pixel(0, 0), qRgb(10, 20, 30)); // the transparent pixel
    EXPECT_EQ(image.pixel(1, 0), qRgb(200, 0, 0));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 200));
    // -1 stands for no transparent colour.
    EXPECT_EQ(w.directory[w.directory.FindEntry("PICS\\PHOTO.JPG")].def.TransparentColor, -1);
}

// A bad picture costs a warning and its own entry, not the compile: the sound GIF beside it is
// still stored.
TEST_F(Compiler, LeavesOutAGifThatCannotBeConverted) {
    writeSampleWeb();
    spit(web() / "pics" / "broken.gif", "GIF89a and nothing else");
    std::vector<std::string> warnings;
    CompileEvents events;
    events.onWarning = [&](const std::string& m) { warnings.push_back(m); };
    compile(path("out"), 1, events);
    // Asserted, not just expected, because the next check reads the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Gif conversion of " + (web() / "pics" / "broken.gif").string() +
                               " failed\r\nInvalid file structure.");
    LoadedWeb w = load(path("out"));
    EXPECT_EQ(w.directory.FindEntry("PICS\\BROKEN.GIF"), -1);
    EXPECT_GE(w.directory.FindEntry("PICS\\LOGO.GIF"), 0);
}

// Output must not depend on which worker finishes first nor on what the memory held before. The
// single-threaded result is the yardstick for three further runs.
TEST_F(Compiler, GivesTheSameBytesFromOneAndManyThreadsAndFromTwoRuns) {
    writeSampleWeb();
    // Enough pages that the workers overtake the writer.
    for (int i = 0; i < 40; ++i) {
        std::string body;
        // The pages grow from 200 to 2150 lines, so their blocks take unequal time and are likely
        // to finish out of order.
        for (int k = 0; k < 200 + 50 * i; ++k) body += "<p>page " + std::to_string(i * k) + "\n";
        spit(web() / ("many" + std::to_string(i % 3)) / ("p" + std::to_string(i) + ".htm"), body);
    }
    // Bitmap rows of these end in padding to four bytes.
    for (int width : {1, 3, 5, 6})
        spit(web() / ("w" + std::to_string(width) + ".gif"), transparentGif(width));
    // Memory handed out filled with different bytes in each run, so any
    // byte the compiler leaves unset shows.
    int fill = 0x11;
    auto perturbed = [&](const char* name, unsigned jobs) {
        ::mallopt(M_PERTURB, fill);
        // The four runs get 0x11, 0x33, 0x55 and 0x77.
        fill += 0x22;
        compile(path(name), jobs);
        ::mallopt(M_PERTURB, 0);
        return slurp(path(name));
    };
    const std::string one = perturbed("one", 1);
    // Six entries from the sample web, forty pages and four GIFs.
    EXPECT_EQ(load(path("one")).directory.size(), 50u);
    // (Compared as a whole: a difference would print megabytes.)
    EXPECT_TRUE(one == perturbed("many", 8));
    EXPECT_TRUE(one == perturbed("again", 8));
    EXPECT_TRUE(one == perturbed("two", 2));
}

// A name without extension counts as a page, so the first compile's result would be picked up by
// the second if the walk did not pass over its own target.
TEST_F(Compiler, ReplacesAWebCompiledInsideTheWebWithoutStoringIt) {
    writeSampleWeb();
    compile(web() / "compiled");
    compile(web() / "compiled");
    EXPECT_EQ(load(web() / "compiled").directory.FindEntry("COMPILED"), -1);
}

// The targets are the start page, a file without extension, one in a subfolder and a link that
// leads to a stored file, so comparing path names alone would not be enough.
TEST_F(Compiler, RefusesATargetThatIsAFileOfTheWebBeforeWritingAnything) {
    writeSampleWeb();
    fs::create_symlink(web() / "map.map", path("map link"));
    for (const fs::path& target :
         {web() / "index.htm", web() / "README", web() / "pics" / "logo.gif", path("map link")}) {
        const std::string before = slurp(target);
        // Written out instead of EXPECT_THROW because the message has to be checked too.
        try {
            compile(target);
            ADD_FAILURE() << target << " was written";
        } catch (const EStoreError& e) {
            EXPECT_NE(std::string(e.what()).find("of the web being compiled"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(slurp(target), before) << target;
    }
    // The search goes into subfolders, since a temporary file would lie beside its target, which
    // here can be deep in the web.
    std::vector<fs::path> left(fs::recursive_directory_iterator(dir_.path()), {});
    for (const auto& p : left) EXPECT_EQ(p.string().find("quillpost-part"), std::string::npos) << p;
}

// A web the store's format cannot hold is refused before a byte is
// written: files of 2 GB together (sparse, so they take no disk), or a
// stored name longer than 255 bytes.
TEST_F(Compiler, RefusesAWebBeyondTheStoresLimitsBeforeWriting) {
    // Each folder name is short enough for the file system, but the stored name adds up: 200 + 1 +
    // 200 + 1 + 8 = 410 bytes.
    const std::string folder(200, 'f');
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] {
             for (const char* name : {"big1.jpg", "big2.jpg"}) {
                 spit(web() / name, "");
                 // Two files of 1073741824 bytes make 2147483648, one more than a signed 32-bit
                 // offset can hold.
                 fs::resize_file(web() / name, std::uintmax_t{1} << 30);
             }
         },
         "holds at most 2147 MB"},
        {[&] { spit(web() / folder / folder / "page.htm", "deep"); }, "at most 255"},
    };
    for (const auto& [make, message] : cases) {
        // Each case starts from a fresh web; otherwise the big files of the first would still be
        // there and cause the second refusal.
        fs::remove_all(web());
        writeSampleWeb();
        make();
        spit(path("old"), "old target");
        try {
            compile(path("old"), 4);
            ADD_FAILURE() << message;
        } catch (const EStoreError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_EQ(slurp(path("old")), "old target");
        // Only the old target, the web and the program may lie here, whatever name a temporary
        // file might have.
        for (const auto& p : fs::directory_iterator(dir_.path()))
            EXPECT_TRUE(p.path().filename() == "old" || p.path().filename() == "web" ||
                        p.path().filename() == "program")
                << p.path();
    }
}

// The compile dies in a child process, so the test itself survives to look at the files left
// behind and to compile again.
TEST_F(Compiler, TheNextCompileRemovesWhatAKilledOneLeft) {
    writeSampleWeb();
    const fs::path temp = fs::temp_directory_path();
    const pid_t child = ::fork();
    if (child == 0) {
        CompileEvents events;
        // SIGKILL cannot be caught, so no destructor gets to remove the temporary files. It comes
        // at the first file reported, when the compile is already under way.
        events.onFile = [](const fs::path&) { ::raise(SIGKILL); };
        compile(path("out"), 1, events);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the callback never run, the child would have left by _exit and this would fail.
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child's process number stands between dashes in the names, which keeps files of other
    // runs in the shared temporary folder out of the count.
    const std::string mark = "-" + std::to_string(child) + "-";
    auto leftovers = [&] {
        std::vector<std::string> found;
        for (const fs::path& folder : {dir_.path(), temp})
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                if (name.find("quillpost-") != name.npos && name.find(mark) != name.npos)
                    found.push_back(name);
            }
        // Folders are listed in no fixed order. Sorted, the name starting with "out" comes before
        // the one starting with "quillpost", as the checks below expect.
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> left = leftovers();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].rfind("out.quillpost-part" + mark, 0), 0u) << left[0];
    EXPECT_EQ(left[1].rfind("quillpost-compile" + mark, 0), 0u) << left[1];

    // Runs in the parent under another process number, so it has to recognise files that are not
    // its own.
    compile(path("out"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(load(path("out")).directory.size(), 6u);
}

// Goes through the ways a compile can end early, with the same old target in place throughout:
// cancelled on one and on four threads, aimed at a folder, and without its program.
TEST_F(Compiler, AFailedOrCancelledCompileLeavesTheOldTarget) {
    writeSampleWeb();
    spit(path("out"), "the old web");
    std::atomic<bool> cancel = false;
    CompileEvents events;
    int files = 0;
    // Cancelling at the third file lets work begin first, so there is something to clean up.
    events.onFile = [&](const fs::path&) {
        if (++files == 3) cancel = true;
    };
    events.cancel = &cancel;
    for (unsigned jobs : {1u, 4u}) {
        // Both must be reset: with the flag still set from the round before, the second compile
        // would be cancelled before reaching its third file.
        files = 0;
        cancel = false;
        EXPECT_THROW(compile(path("out"), jobs, events), ECompileCanceled);
    }
    EXPECT_THROW(compile(web()), EStoreError); // a folder is no target
    // Comes last because the compiles above need the program. It also explains the count of two at
    // the end.
    fs::remove(program());
    EXPECT_THROW(compile(path("out")), platform::EStreamError);
    EXPECT_EQ(slurp(path("out")), "the old web");
    std::vector<fs::path> left(fs::directory_iterator(dir_.path()), {});
    EXPECT_EQ(left.size(), 2u); // out and the web: no temporary file remains
}

TEST_F(Compiler, NeverWritesOverTheProgramItAppendsTo) {
    writeSampleWeb();
    const std::string before = slurp(program());
    // The link has a different path but leads to the same file, so the compiler must compare the
    // files themselves.
    fs::create_symlink(program(), path("link"));
    for (const fs::path& target : {program(), path("link")})
        EXPECT_THROW(compile(target), EStoreError) << target;
    EXPECT_EQ(slurp(program()), before);
}

TEST_F(Compiler, AWorkerThreadTheSystemRefusesFailsTheCompile) {
    if (testsupport::Sanitized) GTEST_SKIP() << "a sanitizer maps more than the space left";
    writeSampleWeb();
    spit(path("out"), "the old web");
    // In a child whose address space holds a few thread stacks, not a
    // hundred: the threads started must be stopped, not left to abort.
    auto narrowCompile = [this] {
        // 48 MB, set only in the child that EXPECT_EXIT starts; the limit would otherwise hamper
        // every later test in this process.
        testsupport::narrowAddressSpace(48 << 20);
        try {
            compile(path("out"), 100);
        } catch (const std::system_error&) {
            ::_exit(slurp(path("out")) == "the old web" ? 3 : 4);
        }
        ::_exit(5);
    };
    // Code 3 means the thread error arrived as an exception and the old target is intact, 4 that
    // the target changed, and 5 that no thread was refused. An abort gives none of these and fails
    // as well.
    EXPECT_EXIT(narrowCompile(), testing::ExitedWithCode(3), "");
}

TEST_F(Compiler, RefusesAProgramThatAlreadyCarriesAWeb) {
    writeSampleWeb();
    compile(path("first"));
    // Built by hand because the fixture's compile always appends to the plain program.
    CompileRequest r;
    r.StartFile = web() / "index.htm";
    r.Program = path("first");
    r.Target = path("second");
    EXPECT_THROW(compileWeb(r), EStoreError);
    EXPECT_FALSE(fs::exists(path("second")));
}

} // namespace
