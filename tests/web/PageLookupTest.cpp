/*
 * Looks up pages in a small compiled web by exact name and by the looser matches that follow, then
 * extracts pages through a guard that stands for the reader's protection. Each lookup row gives a
 * name, the page it is asked from and the entry expected. The extraction tests share a fixture
 * that counts refusals, to show how far ExtractPage went.
 */
#include "web/PageLookup.h"

#include "WebFixture.h"

#include <gtest/gtest.h>

using namespace web;
using webtest::Web;

namespace {

Web& sampleWeb() {
    // Built once, on first use, and shared by the lookup tests, which only read it. The order of
    // the two C.HTM entries matters to one of the rows.
    static Web web({
        {"INDEX.HTM", "<title>Index</title>"},
        {"PAGE.HTML", "long extension"},
        {"DOCS\\B.HTM", "b"},
        {"DOCS\\PIC\\A.HTM", "a"},
        {"OTHER\\C.HTM", "first c"},
        {"ARCHIVE\\C.HTM", "later c"},
        {"DEEP\\TREE\\LEAF.HTM", "leaf"},
        {"INDEX2.HTM", "index two"},
        {"MAPS\\NAV.MAP", "RECT x.htm 0,0 1,1"},
        {"\\QUILLPOST.FTS5", "the search index"},
    });
    return web;
}

struct LookupCase {
    const char* what;
    const char* name;
    const char* currentPage;
    const char* found; // nullptr: not found
};

class FindPageTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindPageTest, FindsTheStoredFile) {
    const LookupCase& c = GetParam();
    const auto& dir = sampleWeb().directory();
    const int index = StoredNames(dir).page(c.name, c.currentPage);
    if (!c.found) {
        EXPECT_EQ(index, -1) << c.what;
    } else {
        // The index must be known to be valid before it is used on the directory, hence the
        // assertion that ends the test.
        ASSERT_GE(index, 0) << c.what;
        EXPECT_EQ(dir[index].name, c.found) << c.what;
    }
}

// "..\other\c.htm" ends at ARCHIVE\C.HTM and not OTHER\C.HTM, because by file name alone the later
// entry wins. "ndex2.htm" shows that a match on the ending need not begin at a separator.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, FindPageTest,
    ::testing::Values(LookupCase{"exact, any case", "index.htm", "", "INDEX.HTM"},
                      LookupCase{".htm also as .html", "page.htm", "", "PAGE.HTML"},
                      LookupCase{"relative to the current page", "pic\\a.htm", "docs\\b.htm",
                                 "DOCS\\PIC\\A.HTM"},
                      LookupCase{"leading separator dropped", "\\docs\\b.htm", "", "DOCS\\B.HTM"},
                      LookupCase{"later entry of the same file name", "..\\other\\c.htm",
                                 "docs\\b.htm", "ARCHIVE\\C.HTM"},
                      LookupCase{"file name from a foreign path", "x\\y\\tree\\leaf.htm", "",
                                 "DEEP\\TREE\\LEAF.HTM"},
                      LookupCase{"entry ending like the name", "ndex2.htm", "", "INDEX2.HTM"},
                      LookupCase{"missing", "nothing.htm", "docs\\b.htm", nullptr},
                      LookupCase{"a bare directory matches nothing", "docs\\", "", nullptr},
                      LookupCase{"the search index is no page", "\\quillpost.fts5", "", nullptr},
                      LookupCase{"nor found by its file name", "quillpost.fts5", "", nullptr}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(FindByPathSuffix, InternetAddressesNeverMatch) {
    EXPECT_EQ(FindByPathSuffix(sampleWeb().directory(), "http:\\\\host\\index2.htm"), -1);
    EXPECT_EQ(FindByPathSuffix(sampleWeb().directory(), "ftp:\\host\\index2.htm"), -1);
    // The same ending without "http:" or "ftp:" does match, so it is the scheme that stops the two
    // lookups above.
    EXPECT_GE(FindByPathSuffix(sampleWeb().directory(), "host\\index2.htm"), 0);
}

TEST(SplitAnchor, AnchorKeepsItsHash) {
    EXPECT_EQ(SplitAnchor("index.htm#part2").file, "index.htm");
    EXPECT_EQ(SplitAnchor("index.htm#part2").anchor, "#part2");
    EXPECT_EQ(SplitAnchor("#top").file, "");
    EXPECT_EQ(SplitAnchor("#top").anchor, "#top");
    EXPECT_EQ(SplitAnchor("a.htm").anchor, "");
}

store::TCompDef guardedBy(std::string dll, std::string alternate = {}) {
    store::TCompDef def;
    def.SecurityDLL = std::move(dll);
    def.SecurityAlternate = std::move(alternate);
    return def;
}

struct Guarded {
    // Alternates are written in lower case and stored in upper case, so they have to go through
    // the same lookup as links.
    Web web{{
        {"OPEN.HTM", "open page"},
        {"LOCKED.HTM", "locked", guardedBy("secure", "open.htm")},
        {"REFUSED.HTM", "refused", guardedBy("secure")},
        {"LOOP1.HTM", "1", guardedBy("secure", "loop2.htm")},
        {"LOOP2.HTM", "2", guardedBy("secure", "loop1.htm")},
    }};
    int refusals = 0;
    // Every protected page is refused, as when the reader has no library.
    PageGuard guard = [this](const store::WebDirectory::Entry& e) {
        if (e.def.SecurityDLL.empty()) return PageAccess{};
        if (!e.def.SecurityAlternate.empty())
            return PageAccess{PageAccess::Alternate, e.def.SecurityAlternate};
        ++refusals;
        return PageAccess{PageAccess::Refused, {}};
    };
    std::string extract(const char* name, bool* ok) {
        platform::MemoryStream out;
        *ok = ExtractPage(web.reader(), name, "", guard, out);
        return out.str();
    }
};

TEST(ExtractPage, FollowsAlternatePagesAndStopsAtLoops) {
    Guarded g;
    bool ok = false;
    EXPECT_EQ(g.extract("locked.htm", &ok), "open page");
    EXPECT_TRUE(ok);
    g.extract("refused.htm", &ok);
    EXPECT_FALSE(ok);
    // Only the page without an alternate adds to the count, and its guard was asked once.
    EXPECT_EQ(g.refusals, 1);
    // Each of the two pages names the other and the guard never refuses either, so the end has to
    // come from ExtractPage noticing the circle.
    g.extract("loop1.htm", &ok);
    EXPECT_FALSE(ok);
    g.extract("missing.htm", &ok);
    EXPECT_FALSE(ok);
}

} // namespace
