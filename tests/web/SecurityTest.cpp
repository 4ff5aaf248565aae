// Security libraries made from the template, loaded as the viewer loads
// them, against pages of several levels; and the protection step on a web.

#include "web/PageAccess.h"
#include "web/SecurityLibrary.h"

#include "WebFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace web;

namespace {

// The owner the test libraries are made for; Owner + 1 plays the stranger.
constexpr std::int32_t Owner = 0x5EC0DE;

std::vector<std::uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Security : public testing::Test {
protected:
    // One library for each situation: three levels for the right owner, one made for another
    // owner, and one file that is a library but lacks the expected export. The foreign one grants
    // 9, so a refusal there can only come from its owner and not from its level.
    void SetUp() override {
        fs::create_directories(dir_ / "other");
        fs::create_directories(lib());
        MakeSecurityDll(file("level5"), 5, Owner);
        MakeSecurityDll(file("level4"), 4, Owner);
        MakeSecurityDll(file("minus1"), -1, Owner);
        MakeSecurityDll(file("foreign"), 9, Owner + 1);
        fs::copy_file(QP_NO_EXPORT_LIBRARY, file("noexport"));
    }

    // The folder libraries are looked for in, after an empty one.
    fs::path lib() const { return dir_ / "lib"; }
    // Adds the suffix for the file on disk; a page names its library without it.
    std::string file(const std::string& name) const {
        return (lib() / (name + std::string(SecurityLibrarySuffix))).string();
    }
    // The folder other holds no libraries, so an opened page also shows that the search goes on to
    // the second folder.
    bool opens(const std::string& library, std::int32_t level, std::int32_t owner = Owner) const {
        store::TCompDef page;
        page.SecurityDLL = library;
        page.SecurityLevel = level;
        return CheckPageAccess(page, owner, {(dir_ / "other").string(), lib().string()});
    }

    testsupport::TempDir dir_{"qp-security"};
};

TEST_F(Security, TheLibraryIsTheTemplateWithItsTwoFieldsPatched) {
    const std::vector<std::uint8_t> original = securityTemplate();
    const std::vector<std::uint8_t> made = bytesOf(file("level5"));
    ASSERT_EQ(made.size(), original.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i] != original[i]) changed.push_back(i);
    ASSERT_EQ(changed.size(), 8u); // the marks the build put there differ in every byte
    // A span of 7 between the first and the last of eight changed bytes means that they lie side
    // by side: four for the owner, then four for the level.
    EXPECT_EQ(changed.back() - changed.front(), 7u);
    const std::uint8_t* fields = made.data() + changed.front();
    // The number is stored low byte first, DE C0 5E, and fits in three bytes; the level starts at
    // the fifth.
    EXPECT_EQ(fields[0] | fields[1] << 8 | fields[2] << 16, Owner);
    EXPECT_EQ(fields[4], 5);
}

TEST_F(Security, LibrariesGrantTheirLevelToTheirOwnerAlone) {
    struct Case {
        const char* library;
        std::int32_t required;
        std::int32_t owner;
        bool opens;
    };
    // A page opens when the granted level is at least the required one. A stranger asking level5
    // fails at 5 but still passes a requirement of -1. The library without the export fails even
    // at -100, so its absence is a plain refusal and not a very low level.
    const std::vector<Case> cases = {
        {"level5", 5, Owner, true},       {"level5", 0, Owner, true},
        {"level4", 5, Owner, false},      {"level4", 0, Owner, true},
        {"minus1", 0, Owner, false},      {"minus1", -1, Owner, true},
        {"level5", 5, Owner + 1, false},  {"level5", -1, Owner + 1, true},
        {"foreign", 0, Owner, false},     {"missing", 0, Owner, false},
        {"noexport", -100, Owner, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(opens(c.library, c.required, c.owner), c.opens)
            << c.library << " for level " << c.required << " owner " << c.owner;
    // Each check loads the library afresh: a refusal to a stranger does
    // not stick to the owner's next look.
    EXPECT_FALSE(opens("level5", 5, Owner + 1));
    EXPECT_TRUE(opens("level5", 5, Owner));
}

TEST_F(Security, NamesThatCouldBePathsAreRefused) {
    fs::create_directories(lib() / "sub");
    // These two files exist where sub/in and ../up would lead, so a refusal below comes from the
    // check of the name and not from a file that is not there.
    MakeSecurityDll((lib() / "sub" / "in.so").string(), 5, Owner);
    MakeSecurityDll((dir_ / "up.so").string(), 5, Owner);
    for (const char* name :
         {"sub/in", "../up", "..", "/tmp/up", "level5.so", "level5\\", "", "toolongname"})
        EXPECT_FALSE(opens(name, 0)) << name;
    // Letters of both cases, digits, underscore and hyphen are accepted.
    for (const char* name : {"level5", "Ab_-9"}) EXPECT_TRUE(isSecurityLibraryName(name));
}

TEST(LevelText, IsADecimalIntegerOrZero) {
    // The whole text must be a number: a space in front or a letter behind gives 0, though a plus
    // sign is allowed. One past INT32_MAX also gives 0, neither wrapping round nor stopping at the
    // maximum.
    const std::vector<std::pair<const char*, std::int32_t>> cases = {
        {"5", 5},          {"-1", -1}, {"abc", 0}, {"", 0},
        {" 5", 0},         {"5x", 0},  {"+7", 7},  {"2147483647", INT32_MAX},
        {"2147483648", 0}, {"-", 0}};
    for (auto [text, level] : cases) EXPECT_EQ(levelFromText(text), level) << text;
}

TEST_F(Security, TheProtectionStepFollowsAlternatesAndEndsLoopsAsRefusals) {
    auto guarded = [](const char* dll, std::int32_t level, const char* alternate) {
        store::TCompDef d;
        d.SecurityDLL = dll;
        d.SecurityLevel = level;
        d.SecurityAlternate = alternate;
        return d;
    };
    // The alternates are written in lower case and the stored names in upper case, so the lookups
    // must ignore case.
    webtest::Web web({
        {"OPEN.HTM", "open"},
        {"FIVE.HTM", "five", guarded("level5", 5, "open.htm")},
        {"SIX.HTM", "six", guarded("level5", 6, "open.htm")},
        {"SIXCLOSED.HTM", "closed", guarded("level5", 6, "")},
        {"LOOP1.HTM", "1", guarded("level4", 5, "loop2.htm")},
        {"LOOP2.HTM", "2", guarded("level4", 5, "loop1.htm")},
        {"GONE.HTM", "gone", guarded("level4", 5, "nothere.htm")},
    });
    int refusals = 0;
    // The callback counts refusals by reference, which lets the checks below tell a refusal from a
    // page that is simply not found.
    PageGuard guard = pageGuard(Owner, {lib().string()}, [&] { ++refusals; });
    auto extract = [&](const char* name) {
        platform::MemoryStream out;
        return ExtractPage(web.reader(), name, "", guard, out) ? out.str() : "<none>";
    };
    EXPECT_EQ(extract("five.htm"), "five");
    // Level 5 does not reach 6, so the alternate is served in its place; that does not count as a
    // refusal.
    EXPECT_EQ(extract("six.htm"), "open");
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(extract("sixclosed.htm"), "<none>");
    EXPECT_EQ(refusals, 1);
    // Both pages need 5 and level4 grants 4, so each sends the request to the other. The loop is
    // noticed and counts as one refusal, not one for each page.
    EXPECT_EQ(extract("loop1.htm"), "<none>");
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(extract("gone.htm"), "<none>"); // a missing alternate ends quietly
    EXPECT_EQ(refusals, 2);
}

} // namespace
