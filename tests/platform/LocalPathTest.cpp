/*
 * Checks that paths whose case or backslashes differ from the disk come back in the spelling found
 * there. A free function and an object that keeps directory listings must agree, until a file
 * added after a listing makes them differ. Forgetting the listings brings them together again.
 */
#include "platform/LocalPath.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class LocalPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(Dir / "Web" / "Pics");
        Touch("Web/Pics/Logo.gif");
        Touch("Web/page.htm");
    }
    // The temporary stream closes at the end of the statement, so the file is on disk on return;
    // its directory must already exist.
    void Touch(const std::string& Name) const { std::ofstream(Dir / Name) << "x"; }
    std::string At(const std::string& Name) const { return (Dir / Name).string(); }

    testsupport::TempDir Dir;
};

TEST_F(LocalPathTest, MatchesEachMissingComponentWithoutCaseAndKeepsTheRestAsWritten) {
    const std::string Root = Dir.path().string();
    // In "/web/missing/LOGO.GIF" only "web" is respelled: nothing matches "missing", so the rest
    // stays as asked.
    const struct {
        std::string Asked, Found;
    } Cases[] = {
        {Root + "/Web/page.htm", At("Web/page.htm")},
        {Root + "\\WEB\\PICS\\LOGO.GIF", At("Web/Pics/Logo.gif")},
        {Root + "/web/Pics/logo.GIF", At("Web/Pics/Logo.gif")},
        {Root + "/Web/./PAGE.HTM", At("Web/./page.htm")},
        {Root + "/web/missing/LOGO.GIF", At("Web/missing/LOGO.GIF")},
        {Root + "/WEB/PICS/none.gif", At("Web/Pics/none.gif")},
        {"", ""},
    };
    platform::LocalNames Names;
    for (const auto& Case : Cases) {
        EXPECT_EQ(platform::LocalPath(Case.Asked), Case.Found) << Case.Asked;
        EXPECT_EQ(Names.path(Case.Asked), Case.Found) << Case.Asked; // kept listings agree
    }
}

TEST_F(LocalPathTest, ListingsLastUntilForgottenButExactNamesAreAlwaysFound) {
    platform::LocalNames Names;
    EXPECT_EQ(Names.path(At("web/pics/logo.gif")), At("Web/Pics/Logo.gif"));
    Touch("Web/Pics/New.gif");
    EXPECT_EQ(Names.path(At("Web/Pics/New.gif")), At("Web/Pics/New.gif"));
    // The first lookup listed Pics before New.gif existed, so NEW.GIF finds no match and returns
    // unchanged.
    EXPECT_EQ(Names.path(At("Web/Pics/NEW.GIF")), At("Web/Pics/NEW.GIF"));
    EXPECT_EQ(platform::LocalPath(At("Web/Pics/NEW.GIF")), At("Web/Pics/New.gif"));
    Names.forget();
    EXPECT_EQ(Names.path(At("Web/Pics/NEW.GIF")), At("Web/Pics/New.gif"));
}

} // namespace
