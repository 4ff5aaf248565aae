// The contents and the index of a web: read from a contents page or from
// the pages in print order, the filter of the index, protected pages kept
// out unless the reader's library opens them.

#include "WebFixture.h"

#include "store/Compress.h"
#include "store/SearchEntry.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"
#include "web/WebNavigation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using testsupport::spit;
using testsupport::TempDir;
using web::ContentsItem;
using web::WebNavigation;

// The span points into the string's own buffer, so the text must outlive it. A temporary will do
// only when the span is used up within the same full expression, as in the calls below.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The tree as "depth text page#anchor" lines, pages by entry name.
std::vector<std::string> lines(const WebNavigation& nav, const store::WebDirectory& dir) {
    std::vector<std::string> out;
    // A lambda cannot call itself by name, so it takes itself as its first parameter and hands
    // that on to each level below.
    const auto walk = [&](auto& self, const std::vector<int>& nodes, int depth) -> void {
        for (int n : nodes) {
            const web::ContentsNode& node = nav.nodes[std::size_t(n)];
            std::string line = std::to_string(depth) + " " + node.text;
            // A negative entry marks a node that leads to no page; its line then ends after the
            // text.
            if (node.entry >= 0) line += " " + dir[std::size_t(node.entry)].name;
            if (!node.anchor.empty()) line += "#" + node.anchor;
            out.push_back(line);
            self(self, node.children, depth + 1);
        }
    };
    walk(walk, nav.roots, 1);
    return out;
}

// The range is half open, as nav.filter returns it, so equal ends give an empty list.
std::vector<std::string> keywords(const WebNavigation& nav,
                                  std::pair<std::size_t, std::size_t> range) {
    std::vector<std::string> out;
    for (std::size_t i = range.first; i < range.second; ++i) out.push_back(nav.index[i].keyword);
    return out;
}

// The keywords go into a double-quoted attribute, so they must hold no double quote. Without
// keywords the page has no META element at all.
std::string page(const std::string& title, const std::string& body,
                 const std::string& keywords = {}) {
    return "<HTML><HEAD><TITLE>" + title + "</TITLE>" +
           (keywords.empty() ? "" : "<META NAME=\"keywords\" CONTENT=\"" + keywords + "\">") +
           "</HEAD><BODY>" + body + "</BODY></HTML>";
}

// The level alone decides whether levelOneOpens lets the page through; the alternate names the
// page to show when it does not.
store::TCompDef protectedBy(int level, const std::string& alternate = {}) {
    store::TCompDef def;
    def.SecurityDLL = "lock";
    def.SecurityLevel = level;
    def.SecurityAlternate = alternate;
    return def;
}

// The reader's library opens level 1, never level 2.
bool levelOneOpens(const store::TCompDef& def) {
    return def.SecurityLevel == 1;
}

// The entry a compile stores for these pages, expanded.
std::vector<std::uint8_t> collectedEntry(const std::vector<webtest::StoredFile>& files) {
    // Feeds the pages one by one in the order given. keep() sees the fields stored with a page as
    // well as its text, so protection set through protectedBy reaches the collector too.
    web::NavigationCollector collector;
    for (const auto& f : files)
        collector.addPage(f.name, collector.keep(f.name, bytesOf(f.data), f.fields));
    const auto entry = collector.finish([] {});
    EXPECT_TRUE(entry);
    EXPECT_EQ(entry->name, store::NavigationEntry);
    platform::MemoryStream block, expanded;
    entry->writeBlock(block);
    // Writing has moved the position to the end of the block; expanding has to start at its first
    // byte.
    block.seek(0);
    store::TCompress().ExpandStream(expanded, block);
    return expanded.take();
}

// The same pages gathered whole in memory and coded at once.
std::vector<std::uint8_t> gatheredEntry(const std::vector<webtest::StoredFile>& files) {
    // The fields of a stored file are not passed on here. A test that compares this result with
    // collectedEntry therefore has to write any protection into the page text, as
    // "<!--SecurityDLL=lock-->".
    web::NavigationGatherer gatherer;
    for (const auto& f : files)
        gatherer.add(f.name, web::NavigationGatherer::read(f.name, bytesOf(f.data)));
    return web::encodeNavigation(gatherer.finish());
}

// A compiled web with its navigation stored as a compile stores it.
struct CompiledWeb {
    // The list is taken by value because the navigation entry is appended to it. The entry is
    // coded before it is appended, so that it covers the pages and not itself.
    explicit CompiledWeb(std::vector<webtest::StoredFile> files, bool storeNavigation = true) {
        if (storeNavigation) {
            const auto coded = collectedEntry(files);
            files.push_back(
                {std::string(store::NavigationEntry), std::string(coded.begin(), coded.end())});
        }
        web = std::make_unique<webtest::Web>(files);
    }
    WebNavigation navigation() { return web::navigationOfWeb(web->reader(), levelOneOpens); }
    // Held by pointer because the web can be built only once the list of files is complete, in the
    // body of the constructor.
    std::unique_ptr<webtest::Web> web;
};

TEST(ContentsPage, NestedListsOfLinksAreTheTree) {
    // Covers the odd items of a list: markup inside a link is flattened to "Chapter A", words
    // after the link are dropped, a link without text shows its address, a label without a link
    // gets an empty address, and blank items vanish. "Home" stands outside the list and is left
    // out as well.
    const std::string toc =
        "<H1>Contents</H1><P><A HREF=\"index.htm\">Home</A></P>"
        "<UL><LI><A HREF=\"a.htm\">Chapter <B>A</B></A> with words after"
        "  <UL><LI><A HREF=\"a.htm#one\">One</A><LI><A HREF=\"a.htm#two\"></A></UL>"
        "<LI>A label"
        "  <OL><LI><A HREF=\"b.htm\">B</A></OL>"
        "<LI>   <LI></UL>";
    const std::vector<ContentsItem> expected = {
        {"Chapter A", "a.htm", {{"One", "a.htm#one", {}}, {"a.htm#two", "a.htm#two", {}}}},
        {"A label", "", {{"B", "b.htm", {}}}}};
    EXPECT_EQ(web::readContentsList(bytesOf(toc)), expected);
}

TEST(ContentsPage, APageWithoutListsGivesItsLinksInOneLevel) {
    // The list here holds no link, so it does not count as contents, and the links of the whole
    // page are taken in their order instead.
    const std::string toc =
        "<P><A HREF=\"a.htm\">A</A> and <A HREF=\"b.htm\">B</A></P><UL><LI>x</UL>";
    const std::vector<ContentsItem> expected = {{"A", "a.htm", {}}, {"B", "b.htm", {}}};
    EXPECT_EQ(web::readContentsList(bytesOf(toc)), expected);
}

TEST(PageOutline, HeadingsCarryTheAnchorThatLeadsToThem) {
    // An anchor counts when it is the heading's own ID, lies inside the heading, or stands before
    // it with nothing but white space between. The paragraph after "far" breaks that tie, so
    // "None" has no anchor. The H4 and the blank H2 give no heading.
    const std::string html =
        "<TITLE>T</TITLE><H1 ID=top>Top</H1><A NAME=\"before\"></A>\n<H2>Before</H2>"
        "<H2><A NAME=inside>Inside</A></H2><A NAME=far></A><P>text</P><H3>None</H3>"
        "<H4 ID=deep>Too deep</H4><H2> </H2>";
    const std::vector<web::Heading> expected = {
        {1, "Top", "top"}, {2, "Before", "before"}, {2, "Inside", "inside"}, {3, "None", ""}};
    EXPECT_EQ(web::readOutline(bytesOf(html)).headings, expected);
}

TEST(PageOutline, KeywordsComeFromEveryKeywordsMeta) {
    struct Case {
        std::string head;
        std::vector<std::string> keywords;
    };
    // Keywords are split at commas and trimmed, and empty ones are dropped, so "a, b ,,c" gives
    // three. Results are UTF-8: without a charset the single byte E9 becomes C3 A9, while a page
    // that declares utf-8 keeps its bytes.
    const std::vector<Case> cases = {
        {"<meta name=keywords content=\"a, b ,,c\">", {"a", "b", "c"}},
        {"<META CONTENT='x &amp; y' NAME='KeyWords'>", {"x & y"}},
        {"<meta name=\"description\" content=\"not this\">", {}},
        {"<meta name=keywords content=\"caf\xE9\">", {"caf\xC3\xA9"}}, // Windows-1252
        {"<meta charset=utf-8><meta name=keywords content=\"\xC3\xA9t\xC3\xA9\">",
         {"\xC3\xA9t\xC3\xA9"}},
        {"<meta name=keywords content=one><meta name=keywords content=two>", {"one", "two"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::readOutline(bytesOf("<HEAD>" + c.head + "</HEAD>")).keywords, c.keywords)
            << c.head;
}

TEST(Contents, ACompiledWebShowsItsContentsPageWithProtectedPagesAsTheReaderMaySeeThem) {
    const std::string toc = "<UL><LI><A HREF=\"intro.htm\">Intro</A>"
                            "<LI><A HREF=\"sub/open.htm#s\">Opened</A>"
                            "<LI><A HREF=\"shut.htm\">Shut</A>"
                            "<LI><A HREF=\"gone.htm\">Gone</A>"
                            "<LI><A HREF=\"http://example.org/\">Away</A>"
                            "<LI>Label<UL><LI><A HREF=\"locked.htm\">Locked</A></UL>"
                            "<LI><A HREF=\"missing.htm\">Missing</A></UL>";
    // Level 1 opens and level 2 does not. SHUT.HTM names an alternate and so keeps its line, while
    // LOCKED.HTM has none and takes the label above it along.
    CompiledWeb web(
        {{"INTRO.HTM", page("Intro", "")},
         {"SHUT.HTM", page("Shut", "secret words", "secret"), protectedBy(2, "SORRY.HTM")},
         {"LOCKED.HTM", page("Locked", ""), protectedBy(2)},
         {"SORRY.HTM", page("Sorry", "")},
         {"SUB\\OPEN.HTM", page("Opened", "<H2 ID=s>S</H2>", "open"), protectedBy(1)},
         {"TOC.HTM", page("Contents", toc)}});
    const WebNavigation nav = web.navigation();
    EXPECT_TRUE(nav.fromContentsPage);
    // "Gone" and "Missing" lead nowhere and go, and so does the label left
    // empty, and "Away", which leads out of the web; "Shut" leads to its
    // alternate.
    EXPECT_EQ(lines(nav, web.web->directory()),
              (std::vector<std::string>{"1 Intro INTRO.HTM", "1 Opened SUB\\OPEN.HTM#s",
                                        "1 Shut SORRY.HTM"}));
    // The page shown is found in the tree, with its anchor or without.
    const int open = web.web->reader().FindEntry("SUB\\OPEN.HTM");
    // Nodes are numbered from 0, so 1 is "Opened", the second line above. The anchor is asked for
    // as "S" but written "s" in the link: case does not matter.
    EXPECT_EQ(nav.nodeOf(open, "S"), 1);
    EXPECT_EQ(nav.nodeOf(open), 1);
    // The index has the opened protected page's words, never the shut one's.
    EXPECT_EQ(keywords(nav, {0, nav.index.size()}), std::vector<std::string>{"open"});
}

TEST(Contents, WithoutAContentsPageThePagesComeInPrintOrderWithTheirHeadings) {
    store::TCompDef second, first;
    second.PrintSequence = 20;
    first.PrintSequence = 10;
    // Numbered pages come first, C.HTM with 10 before B.HTM with 20, then the others in stored
    // order. D.HTM is shut and shows its alternate's title, without headings; F.HTM is shut
    // without an alternate and is dropped, and the picture is no page.
    CompiledWeb web({{"A.HTM", page("Alpha", "<H1>Alpha</H1><H2 ID=x>X</H2><H3>Y</H3><H2>Z</H2>")},
                     {"B.HTM", page("Beta", "<H3>Deep</H3>"), second},
                     {"C.HTM", page("", ""), first},
                     {"D.HTM", page("Delta", "<H1>D</H1>"), protectedBy(2, "A.HTM")},
                     {"E.HTM", page("Echo", "<H1>E1</H1>"), protectedBy(1)},
                     {"F.HTM", page("Fox", ""), protectedBy(2)},
                     {"PIC.GIF", "GIF89a"}});
    const WebNavigation nav = web.navigation();
    EXPECT_FALSE(nav.fromContentsPage);
    // An untitled page goes by its name. The H1 "Alpha" repeats the title of its page and is left
    // out, while "E1" differs and stays. Depth follows nesting and not the heading's number: the
    // H3 "Deep" has no H2 above it and lands on depth 2.
    EXPECT_EQ(lines(nav, web.web->directory()),
              (std::vector<std::string>{"1 C.HTM C.HTM", "1 Beta B.HTM", "2 Deep B.HTM",
                                        "1 Alpha A.HTM", "2 X A.HTM#x", "3 Y A.HTM", "2 Z A.HTM",
                                        "1 Alpha A.HTM", "1 Echo E.HTM", "2 E1 E.HTM"}));
}

TEST(Contents, AWebCompiledWithoutStoredContentsIsReadPageByPage) {
    // The false at the end leaves the navigation entry out, so the contents and the keywords have
    // to come from the pages themselves. Protection must hold on this path too: "shut" stays out
    // of the index and "opened" gets in.
    CompiledWeb web({{"A.HTM", page("Alpha", "", "k")},
                     {"CONTENTS.HTM", page("C", "<UL><LI><A HREF=a.htm>First</A></UL>")},
                     {"S.HTM", page("S", "", "shut"), protectedBy(2)},
                     {"O.HTM", page("O", "", "opened"), protectedBy(1)}},
                    false);
    const WebNavigation nav = web.navigation();
    EXPECT_EQ(lines(nav, web.web->directory()), std::vector<std::string>{"1 First A.HTM"});
    EXPECT_EQ(keywords(nav, {0, nav.index.size()}), (std::vector<std::string>{"k", "opened"}));
}

TEST(Contents, TheMarkedPageComesBeforeTheNamedOnes) {
    // MAP.HTM is stored last and has no telling name; only its leading Contents comment puts it
    // before CONTENTS.HTM.
    CompiledWeb web({{"CONTENTS.HTM", page("C", "<UL><LI><A HREF=a.htm>By name</A></UL>")},
                     {"A.HTM", page("A", "")},
                     {"MAP.HTM", "<!--Contents--><UL><LI><A HREF=a.htm>Marked</A></UL>"}});
    EXPECT_EQ(lines(web.navigation(), web.web->directory()),
              std::vector<std::string>{"1 Marked A.HTM"});
}

TEST(StoredNavigation, ACompileStoresTheBytesOfThePagesGatheredWhole) {
    // The mark and the protection are written as comments in the page text, which both ways of
    // building the entry read.
    const std::string marked = "<!--Contents--><UL><LI><A HREF=a.htm>Marked</A></UL>";
    const std::string named = "<UL><LI><A HREF=a.htm>Named</A><UL><LI>Inner</UL></UL>";
    const std::string shut = "<!--SecurityDLL=lock--><UL><LI><A HREF=a.htm>Shut</A></UL>";
    const webtest::StoredFile alpha{
        "A.HTM", page("Alpha", "<H1 ID=a>Alpha</H1><H2>Two</H2><H3>Three</H3>", "k1, k2")};
    // Enough pages that the coded outlines outgrow any one read of the coder.
    std::vector<webtest::StoredFile> many;
    // The remainder by 7 gives only kw0 to kw6, so each keyword is shared by hundreds of pages.
    for (int i = 0; i < 3000; ++i)
        many.push_back(
            {"P" + std::to_string(i) + ".HTM",
             page("Page " + std::to_string(i), "<H2>Part</H2>", "kw" + std::to_string(i % 7))});
    // The contents page comes last, so it turns up only after 3000 outlines have gone through the
    // collector.
    many.push_back({"TOC.HTM", named});
    struct Case {
        const char* what;
        std::vector<webtest::StoredFile> files;
        std::string contentsPage;
    };
    // Among named pages the order of the names decides, not that of the files: CONTENTS.HTML wins
    // although TOC.HTM is stored before it. Among marked pages the first stored wins, so M1.HTM
    // beats TOC.HTM, which is marked as well.
    const std::vector<Case> cases = {
        {"no page", {}, ""},
        {"no contents page", {alpha, {"B.HTM", page("", "")}}, ""},
        {"named ones in their order",
         {{"TOC.HTM", named}, alpha, {"CONTENTS.HTML", named}},
         "CONTENTS.HTML"},
        {"a named one in a folder does not count", {{"SUB\\TOC.HTM", named}, alpha}, ""},
        {"the first marked before the named",
         {{"CONTENTS.HTM", named}, {"M1.HTM", marked}, {"TOC.HTM", marked}, alpha},
         "M1.HTM"},
        {"a protected page is left out", {{"TOC.HTM", shut}, alpha, {"S.HTM", shut}}, ""},
        {"many pages", many, "TOC.HTM"},
    };
    for (const Case& c : cases) {
        const auto collected = collectedEntry(c.files);
        // The bytes themselves are compared, so a difference in order or coding shows even if both
        // entries would decode alike.
        EXPECT_EQ(collected, gatheredEntry(c.files)) << c.what;
        // Equal bytes prove only that the two ways agree; this checks that the page they agree on
        // is the right one.
        EXPECT_EQ(web::decodeNavigation(collected).contentsPage, c.contentsPage) << c.what;
    }
}

TEST(Index, FiltersByPrefixWithoutCaseOrAccentsInAlphabeticalOrder) {
    // The literals are split after \x89 because a hex escape takes in every hex digit that
    // follows, and the "c" of "cole" is one. "\xA9lan" needs no split, since "l" is no hex digit.
    CompiledWeb web({{"A.HTM", page("A", "",
                                    "zebra, \xC3\x89"
                                    "cole, apple")},
                     {"B.HTM", page("B", "", "Apple, ecology, Eclair")},
                     {"C.HTM", page("C", "", "\xC3\xA9lan")}});
    const WebNavigation nav = web.navigation();
    // Sorted as if written "apple, eclair, ecole, ecology, elan, zebra". "apple" and "Apple" are
    // one keyword, shown in the spelling of the first page.
    EXPECT_EQ(keywords(nav, {0, nav.index.size()}),
              (std::vector<std::string>{"apple", "Eclair",
                                        "\xC3\x89"
                                        "cole",
                                        "ecology", "\xC3\xA9lan", "zebra"}));
    struct Case {
        QString typed;
        std::vector<std::string> found;
    };
    // What is typed is folded like the keywords: the accented "CO" entry becomes "eco", which fits
    // two of them but not "Eclair". Nothing typed gives the whole index, and "zz" an empty range.
    const std::vector<Case> cases = {
        {"ec",
         {"Eclair",
          "\xC3\x89"
          "cole",
          "ecology"}},
        {QString::fromUtf8("\xC3\x89"
                           "CO"),
         {"\xC3\x89"
          "cole",
          "ecology"}},
        {"ELA", {"\xC3\xA9lan"}},
        {"",
         {"apple", "Eclair",
          "\xC3\x89"
          "cole",
          "ecology", "\xC3\xA9lan", "zebra"}},
        {"zz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keywords(nav, nav.filter(c.typed)), c.found) << c.typed.toStdString();
    // "apple" of two pages leads to both, as a choice.
    const auto apple = nav.filter("apple");
    // Stops the test when nothing was found, since the next line uses the first entry of the
    // range.
    ASSERT_EQ(apple.second - apple.first, 1u);
    EXPECT_EQ(nav.index[apple.first].pages.size(), 2u);
}

TEST(StoredNavigation, ComesBackWholeAndDamageIsReported) {
    web::StoredNavigation stored;
    stored.contentsPage = "TOC.HTM";
    // One item has a child and one has no address, and below one page has an empty outline, so
    // that empty lists and strings make the round trip as well.
    stored.contents = {{"A", "a.htm", {{"B", "b.htm#x", {}}}}, {"Label", "", {}}};
    web::PageOutline outline;
    outline.title = "T";
    outline.headings = {{2, "H", "h"}};
    outline.keywords = {"k1", "k2"};
    stored.pages = {{"A.HTM", outline}, {"B.HTM", {}}};
    const auto bytes = web::encodeNavigation(stored);
    EXPECT_EQ(web::decodeNavigation(bytes), stored);
    // Cuts to nothing, to a point before the first length at byte 6, to half, and to all but the
    // last byte. Each has to throw instead of giving a shorter result.
    for (std::size_t cut : {std::size_t(0), std::size_t(5), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(web::decodeNavigation(std::span(bytes).first(cut)), web::ENavigationUnreadable)
            << cut;
    auto huge = bytes;
    // Read as an unsigned number this is 4294967295, far more than the data holds, so the length
    // must be checked before it is used.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF; // the contents page's length
    EXPECT_THROW(web::decodeNavigation(huge), web::ENavigationUnreadable);
}

TEST(FolderNavigation, AWebOnDiskIsReadWholeWithEveryPageOpen) {
    TempDir dir;
    const auto root = dir.path();
    // On disk the fields stand as comments in the page text. The number 2 puts this page after
    // part/one.htm, which has 1.
    spit(root / "index.htm", page("Home", "<!--PrintSequence=2-->", "home"));
    std::filesystem::create_directories(root / "part");
    spit(root / "part" / "one.htm",
         "<!--SecurityDLL=lock--><!--SecurityLevel=9--><!--PrintSequence=1-->" +
             page("One", "<H2 ID=a>A</H2>", "one"));
    std::filesystem::create_directories(root / ".hidden");
    spit(root / ".hidden" / "left.htm", page("Left out", "")); // as a compile leaves it out
    const web::FolderNavigation folder = web::navigationOfFolder(root);
    // Page names take the stored form, upper case with backslashes. "One" is listed with its
    // heading in spite of level 9, since no guard is asked for a folder.
    EXPECT_EQ(lines(folder.navigation, folder.directory),
              (std::vector<std::string>{"1 One PART\\ONE.HTM", "2 A PART\\ONE.HTM#a",
                                        "1 Home INDEX.HTM"}));
    ASSERT_EQ(folder.files.size(), 2u);
    // The files do not follow print order: part/one.htm is second here although it leads the tree.
    // The path keeps the case it has on disk.
    EXPECT_EQ(folder.files[1].path, (root / "part" / "one.htm").string());
    EXPECT_EQ(keywords(folder.navigation, {0, folder.navigation.index.size()}),
              (std::vector<std::string>{"home", "one"}));
}

} // namespace
