/*
 * Runs command lines through RunStartCommand and checks what it returns and prints. No status
 * means that the program goes on to start; 0 follows help or version text on standard output, and
 * 1 follows a complaint on standard error.
 */
#include "shell/StartCommand.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

// An empty out or err matches any text, since find returns 0 for it.
struct StartCase {
    std::vector<std::string> args;
    std::optional<int> status;
    const char* out; // a part of what is printed on standard output
    const char* err; // a part of what is printed on standard error
};

TEST(StartCommand, HelpVersionAndUnknownOptionsEndBeforeAnyWindow) {
    // Options are recognised after a page name too, and an abbreviation such as --print-al is
    // refused.
    const StartCase cases[] = {
        {{}, std::nullopt, "", ""},
        {{"page.htm"}, std::nullopt, "", ""},
        {{"1234"}, std::nullopt, "", ""},
        {{"-1"}, std::nullopt, "", ""},
        {{"--grab", "--help"}, std::nullopt, "", ""}, // a value, not an option
        {{"--print", "a.htm", "out.pdf"}, std::nullopt, "", ""},
        {{"-style", "fusion"}, std::nullopt, "", ""}, // Qt's own
        {{"--help"}, 0, "Usage: demo", ""},
        {{"page.htm", "-h"}, 0, "--print-all OUT.pdf", ""},
        {{"--version"}, 0, "Quillpost V1.34", ""},
        {{"--bogus"}, 1, "", "demo: unknown option --bogus"},
        {{"1234", "--print-al", "x.pdf"}, 1, "", "unknown option --print-al"},
        {{"--grab"}, 1, "", "demo: --grab needs OUT.png"},
        {{"--print", "a.htm"}, 1, "", "--print needs PAGE and OUT.pdf"},
        {{"--exit-after-paint"}, std::nullopt, "", ""},
    };
    for (const StartCase& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(shell::RunStartCommand(c.args, "demo", out, err), c.status)
            << (c.args.empty() ? "" : c.args[0]);
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        // The searches above prove nothing for empty strings, so silence is checked separately
        // when starting continues.
        if (!c.status) {
            EXPECT_EQ(out.str() + err.str(), "");
        }
    }
}

} // namespace
