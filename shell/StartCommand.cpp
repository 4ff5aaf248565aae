/*
 * Scans the arguments once, from left to right, and either ends the run with a status or lets it
 * go on. A table gives the number of values each option takes, and the scan uses it to step over
 * them. No option is carried out or stored here beyond help and version; the others are only
 * checked for having enough arguments after them.
 */
#include "shell/StartCommand.h"

#include "shell/MainForm.h"

#include <map>
#include <ostream>

namespace shell {

namespace {

// The options of the program: the number of values each takes, and what
// they are.
struct Option {
    std::size_t values;
    // Completes the "needs" message; empty for an option without values, which can't fail that
    // check.
    const char* names;
};
const std::map<std::string, Option>& knownOptions() {
    static const std::map<std::string, Option> Options = {
        {"--grab", {1, "OUT.png"}},      {"--log-pages", {1, "FILE"}},
        {"--exit-after-paint", {0, ""}}, {"--print", {2, "PAGE and OUT.pdf"}},
        {"--print-all", {1, "OUT.pdf"}},
    };
    return Options;
}

void usage(const std::string& Program, std::ostream& Out) {
    // As wide as the program name, so that continued lines keep their column.
    const std::string Indent(Program.size(), ' ');
    Out << "Usage: " << Program << " [PAGE.htm | FOLDER]  show a page from disk, a folder at\n"
        << "       " << Indent << "                      its first page (authoring mode)\n"
        << "       " << Program << " [NUMBER | -1]        a compiled web: open at the page of\n"
        << "       " << Indent << "                      that context number, or a second\n"
        << "       " << Indent << "                      window for -1\n"
        << "\n"
        << "Options:\n"
        << "  --print-all OUT.pdf    print the web's Print All pages into one PDF, without a "
           "window\n"
        << "  --print PAGE OUT.pdf   print one page into a PDF, without a window\n"
        << "  --grab OUT.png         save the window's pixels once the start page shows, then end\n"
        << "  --exit-after-paint     end after the first painted page\n"
        << "  --log-pages FILE       append the name of every page shown to FILE\n"
        << "  -h, --help             show this text and end\n"
        << "  --version              show the version and end\n";
}

} // namespace

std::optional<int> RunStartCommand(const std::vector<std::string>& Args, const std::string& Program,
                                   std::ostream& Out, std::ostream& Err) {
    for (std::size_t I = 0; I < Args.size(); ++I) {
        const std::string& Arg = Args[I];
        // The first argument that decides wins. In "--grab --help" the second word is stepped over
        // as the file name, so no help is shown.
        if (Arg == "--help" || Arg == "-h") {
            usage(Program, Out);
            return 0;
        }
        if (Arg == "--version") {
            Out << "Quillpost " << TMainForm::Version << "\n";
            return 0;
        }
        if (const auto Known = knownOptions().find(Arg); Known != knownOptions().end()) {
            // For "--print PAGE" alone, 0 + 2 >= 2 refuses it; with OUT.pdf added, 0 + 2 >= 3 is
            // false and it passes.
            if (I + Known->second.values >= Args.size()) {
                Err << Program << ": " << Arg << " needs " << Known->second.names << "\n";
                return 1;
            }
            I += Known->second.values;
        } else if (Arg.rfind("--", 0) == 0) {
            Err << Program << ": unknown option " << Arg << " (" << Program
                << " --help lists the options)\n";
            return 1;
        }
    }
    return std::nullopt;
}

} // namespace shell
