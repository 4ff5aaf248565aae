/*
 * Runs a table of link texts through ClassifyLink and compares the kind, name and parameters that
 * come back, then checks LinkExtension by itself. The lookup of image map points is passed in as a
 * function, so the table needs no compiled web.
 */
#include "web/LinkTarget.h"

#include <gtest/gtest.h>

using namespace web;

namespace {

struct LinkCase {
    const char* src;
    bool cleanScreen;
    LinkAction::Kind kind;
    const char* name;
    const char* params;
};

class ClassifyLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ClassifyLinkTest, DecidesWhatAClickMeans) {
    const LinkCase& c = GetParam();
    // The fake map sends every point to a target written in URL form.
    const LinkAction a = ClassifyLink(c.src, c.cleanScreen, [](const std::string& link) {
        // A link starting with "empty" has no target and must give kind None. Other map links get
        // "guide/Maps.htm", which the table expects back as "guide\maps.htm".
        return link.rfind("empty", 0) == 0 ? std::string() : std::string("guide/Maps.htm");
    });
    EXPECT_EQ(a.kind, c.kind) << c.src;
    EXPECT_EQ(a.name, c.name) << c.src;
    EXPECT_EQ(a.params, c.params) << c.src;
}

using K = LinkAction;
// Case counts: "viewer.html" is a page and turns into ".htm", while "PAGE.HTML" is a document. A
// space splits off parameters only after an extension: "setup.exe /q" is split, "my notes.txt" is
// not.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassifyLinkTest,
    ::testing::Values(
        LinkCase{"#QPEXIT", true, K::Exit, "#QPEXIT", ""},
        LinkCase{"#QPEXIT", false, K::Page, "#QPEXIT", ""}, // an ordinary anchor
        LinkCase{"#qpexit", true, K::Page, "#qpexit", ""},
        LinkCase{"https://example.org/", false, K::Browser, "https://example.org/", ""},
        LinkCase{"Mailto:someone@example.org", false, K::Browser, "Mailto:someone@example.org", ""},
        LinkCase{"ftp://files.example.org", false, K::Browser, "ftp://files.example.org", ""},
        LinkCase{"news:comp.lang", false, K::Document, "news:comp.lang", ""},
        LinkCase{"guide/viewer.html", false, K::Page, "guide\\viewer.htm", ""},
        LinkCase{"guide/viewer.htm#find", false, K::Page, "guide\\viewer.htm#find", ""},
        LinkCase{"README", false, K::Page, "README", ""},
        LinkCase{"PAGE.HTML", false, K::Document, "PAGE.HTML", ""},
        LinkCase{"report.doc", false, K::Document, "report.doc", ""},
        LinkCase{"setup.exe /q", false, K::Document, "setup.exe", "/q"},
        LinkCase{"notes.txt readme more", false, K::Document, "notes.txt", "readme more"},
        LinkCase{"my notes.txt", false, K::Document, "my notes.txt", ""},
        LinkCase{"pics/nav.map?10,20", false, K::Page, "guide\\maps.htm", ""},
        LinkCase{"empty.map?10,20", false, K::None, "", ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(LinkExtension, FollowsTheLastSeparator) {
    EXPECT_EQ(LinkExtension("dir.v2\\file"), "");
    // The dot in "a.b" belongs to the directory. The extension comes back in upper case without
    // its sixth character.
    EXPECT_EQ(LinkExtension("a.b\\c.jpeg1"), ".JPEG");
    EXPECT_EQ(LinkExtension("c:x.htm"), ".HTM");
}

} // namespace
