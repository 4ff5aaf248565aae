// Every option a tool's --help names is in its manual page and offered by
// the bash completion, so they do not drift apart when an option is added.
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>

namespace {

const char* const Tools[] = {"quillpost",        "quillpost-compile", "quillpost-view",
                             "quillpost-render", "quillpost-store",   "quillpost-search",
                             "quillpost-mail"};

std::string output(const std::string& line) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        out.append(buffer, n);
    return out;
}

std::string helpOf(const std::string& tool) {
    return output("QT_QPA_PLATFORM=offscreen '" + std::string(QP_TOOLS) + "/" + tool +
                  "' --help 2>/dev/null");
}

bool names(const std::string& text, const std::string& option) {
    return std::regex_search(text, std::regex("(^|[^a-z0-9-])" + option + "($|[^a-z0-9-])"));
}

// Options as a usage text writes them: a dash or two and lower-case letters
// at the start of a word, "[--json]", "(--stub" or "-h, --help".
std::set<std::string> optionsIn(const std::string& text) {
    static const std::regex option(R"((?:^|[\s\[(|,])(--?[a-z][a-z0-9-]*))");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        found.insert((*it)[1]);
    return found;
}

TEST(ManPages, NameEveryOptionOfTheirToolsHelp) {
    for (const std::string tool : Tools) {
        const std::string help = helpOf(tool);
        const std::set<std::string> options = optionsIn(help);
        ASSERT_GT(options.size(), 1u) << tool << " gave no usage:\n" << help;
        std::string page = testsupport::slurp(std::string(QP_PACKAGING) + "/man/" + tool + ".1");
        ASSERT_FALSE(page.empty()) << tool << " has no manual page";
        page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
        for (const std::string& o : options)
            EXPECT_TRUE(names(page, o)) << tool << ".1 does not name " << o;
    }
}

TEST(BashCompletion, OffersEveryOptionOfTheToolsHelp) {
    for (const std::string tool : Tools) {
        const std::string offered =
            output("bash -c '. " QP_PACKAGING "/quillpost.bash-completion && _quillpost_options " +
                   tool + "'");
        for (const std::string& o : optionsIn(helpOf(tool)))
            EXPECT_TRUE(names(offered, o)) << "completing " << tool << " misses " << o;
    }
}

TEST(ManPages, OptionsAreFoundAsUsageTextsWriteThem) {
    EXPECT_EQ(optionsIn("  -h, --help   show\n[--json] (--stub FILE) a-b W - 20 <!--Name-->"),
              (std::set<std::string>{"-h", "--help", "--json", "--stub"}));
}

} // namespace
