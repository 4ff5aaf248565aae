// The portable web on a system that has never seen Quillpost: in a mount
// namespace of its own, the system's library folders, Qt's plug-ins and
// every font are hidden behind empty mounts. The normal compiled web fails
// there, which shows the hiding works. Mount namespaces need root.
#include "tests/portable/PortableFixture.h"

#include <cstdio>

namespace portabletest {
namespace {

const std::vector<std::string> Hidden = {"/usr/lib/x86_64-linux-gnu/qt6/plugins",
                                         "/usr/lib/x86_64-linux-gnu",
                                         "/lib/x86_64-linux-gnu",
                                         "/usr/share/fonts",
                                         "/usr/local/share/fonts",
                                         "/etc/fonts"};

class HiddenSystem : public PortableWeb {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "hiding the system's libraries needs a mount namespace, so root: "
                            "run the suite as root to test the portable web for real";
        if (!mayUnshare())
            GTEST_SKIP() << "root here may not make a mount namespace (a container without "
                            "CAP_SYS_ADMIN?), so the system's libraries cannot be hidden";
    }
    static bool mayUnshare() {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(::unshare(CLONE_NEWNS) == 0 ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(HiddenSystem, TheNormalWebCannotStart) {
    const int status = run(web("normal"), {"--grab", (tmp / "n.png").string()}, "normal", Hidden);
    EXPECT_NE(status, 0);
    EXPECT_EQ(out("normal").find("mode=web"), std::string::npos);
    EXPECT_FALSE(fs::exists(tmp / "n.png"));
}

TEST_F(HiddenSystem, ThePortableWebReachesItsStartPageOffscreen) {
    ASSERT_EQ(run(web("portable"), {"--grab", (tmp / "p.png").string()}, "portable", Hidden), 0)
        << err("portable");
    EXPECT_NE(out("portable").find(StartPageReport), std::string::npos) << out("portable");
    EXPECT_GT(fs::file_size(tmp / "p.png"), 1000u);
}

TEST_F(HiddenSystem, ThePortableWebPrintsAllItsPagesIntoAPdf) {
    // Printing loads Qt's print support, qpdf for the outline and the fonts.
    ASSERT_EQ(run(web("portable"), {"--print-all", (tmp / "all.pdf").string()}, "print", Hidden), 0)
        << err("print");
    EXPECT_EQ(testsupport::slurp(tmp / "all.pdf").substr(0, 5), "%PDF-");
    // With the system's fonts hidden, the text is set in the carried ones.
    if (std::system("command -v pdffonts >/dev/null") == 0) {
        const std::string fonts = (tmp / "fonts.txt").string();
        ASSERT_EQ(
            std::system(("pdffonts '" + (tmp / "all.pdf").string() + "' >'" + fonts + "'").c_str()),
            0);
        EXPECT_NE(testsupport::slurp(fonts).find("DejaVuSans"), std::string::npos)
            << testsupport::slurp(fonts);
    }
}

TEST_F(HiddenSystem, ThePortableWebReachesItsStartPageOnAnXServer) {
    if (std::system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "Xvfb is not installed";
    // The server runs outside, with the system it needs; its socket in /tmp
    // is what the web sees of it.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t server = ::fork();
    if (server == 0) {
        ::dup2(fds[1], 3);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                 "800x600x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string display;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    ::close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display";
    const int status = run(web("portable"), {"--grab", (tmp / "x.png").string()}, "x11", Hidden,
                           {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + display}});
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);
    EXPECT_EQ(status, 0) << err("x11");
    EXPECT_NE(out("x11").find(StartPageReport), std::string::npos) << out("x11");
}

TEST_F(HiddenSystem, AHelpContextStartHandsOverToTheRunningWeb) {
    const fs::path log = tmp / "pages.log";
    auto first = start(web("portable"), {"--log-pages", log.string()}, "first", Hidden);
    ASSERT_TRUE(waitForLine(log, "quillpost.htm")) << err("first");
    EXPECT_EQ(run(web("portable"), {"1234"}, "second", Hidden), 0) << err("second");
    EXPECT_TRUE(waitForLine(log, "GUIDE\\CONTEXT.HTM")) << err("first");
}

} // namespace
} // namespace portabletest
