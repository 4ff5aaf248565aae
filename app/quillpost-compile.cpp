// quillpost-compile: compiles a web into a self-executing file without a
// window, with the options of the compile dialog, and makes security
// libraries.

#include "compiler/WebCompiler.h"
#include "platform/ProgramFile.h"
#include "platform/QtGifConverter.h"
#include "search/CompileIndexer.h"
#include "web/OwnerNumber.h"
#include "web/SecurityLibrary.h"
#include "web/WebCheck.h"
#include "web/WebNavigation.h"

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a command line into one of two jobs: compiling a web or writing a security library.
// Arguments sorts the words into options and positionals, small functions translate and check the
// values, and compile() gathers them into one request for compiler::compileWeb. That call reports
// back through callbacks, which draw the progress bar, print warnings and may stop the compile
// before the output is put in place. Bad input travels as an exception to main, which turns it
// into a message and status 1; only a strict check yields status 2.
const char* const Usage = R"(Usage:
  quillpost-compile START.htm -o OUT [options]
      Compiles the web around START.htm (every page, picture and map file
      under its folder) into OUT: a copy of the program with the web
      appended, started like any program. OUT is replaced only when the
      whole web is written.
  quillpost-compile --make-security NAME LEVEL -o FILE
      Writes a security library granting LEVEL (an integer; other text gives
      0) to the webs compiled on this installation. Pages name it with
      <!--SecurityDLL=NAME-->; readers put it, as NAME.so, beside the program
      or in their data folder.
  quillpost-compile --help

Options of a compile (the compile dialog's, with its defaults):
  --caption TEXT             window caption (default "Produced by Quillpost")
  --mail-server HOST         mail server for e-mailed form results (default localhost)
  --no-copy                  readers may not copy text
  --no-print                 readers may not print
  --print-all                readers may print all pages
  --lock-presentation        readers may not change fonts and colours
  --window normal|maximized|clean   initial window (default normal)
  --expires DD/MM/YYYY       the web no longer opens from that day on
  --font-size smallest|small|medium|large|largest   base font size (default medium)
  --no-toolbar               the toolbar starts hidden
  --no-status-bar            the status bar starts hidden
  --no-panel                 readers get no side panel (contents, index,
                             search, bookmarks)
  --stub FILE                the program to append the web to (default: the
                             quillpost program beside this tool)
  --portable                 the web runs where Quillpost is not installed: it
                             is appended to quillpost-portable (beside the
                             program), which carries the libraries, plug-ins
                             and font the program needs
  --jobs N                   threads working at once, compressing and
                             indexing (default: every core); the bytes
                             written do not depend on it
  --check                    after the compile, report every link, picture and
                             map target that no stored file serves (with page
                             and line), map files that do not read, and
                             protected pages whose alternate is missing,
                             contents entries that lead to no stored page and
                             keywords only closed protected pages carry
  --strict                   as --check; any finding exits with status 2 and
                             leaves OUT as it was
  --no-index                 store no search index (readers can still search:
                             the pages are then indexed when first searched)

Errors go to standard error with exit status 1.
)";

// Marks a mistake in the command line, so that main can add the pointer to --help that other
// errors do not get.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Options that are switches, and options that take a value.
const std::vector<std::string> Switches = {
    "--no-copy",    "--no-print",      "--print-all", "--lock-presentation",
    "--no-toolbar", "--no-status-bar", "--check",     "--strict",
    "--no-index",   "--portable",      "--no-panel"};
// An option must stand in exactly one of the two lists: this one makes the parser consume the next
// word as the value, while a name in neither list is refused as unknown.
const std::vector<std::string> Valued = {"-o",        "--caption",   "--mail-server", "--window",
                                         "--expires", "--font-size", "--stub",        "--jobs"};

// The command line sorted but not interpreted. Switches and valued options share one map, a switch
// being stored with an empty value, so has() is the test for a switch and value() is of use only
// for the valued ones. When an option is repeated, the last value wins.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;

    // Goes through the words once, from left to right. Options and positionals may be mixed in any
    // order, because nothing here depends on what came before, except that a valued option
    // swallows the word after it.
    Arguments(const std::vector<std::string>& args) {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto known = [&](const std::vector<std::string>& list) {
                return std::find(list.begin(), list.end(), a) != list.end();
            };
            if (known(Switches)) {
                values[a] = "";
            } else if (known(Valued)) {
                if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
                // The next word is taken whatever it looks like: "--caption --no-copy" sets the
                // caption to "--no-copy" and leaves copying enabled. The increment keeps the loop
                // from reading that word again as an option.
                values[a] = args[++i];
            } else if (a.size() > 1 && a[0] == '-') {
                // A lone "-" is too short for this branch and counts as a positional.
                throw UsageError("unknown option " + a);
            } else {
                positional.push_back(a);
            }
        }
    }
    bool has(const std::string& name) const { return values.count(name) != 0; }
    // The fallback stands in only for an option that was not given; one given with an empty value
    // returns the empty text.
    std::string value(const std::string& name, const std::string& fallback = {}) const {
        auto it = values.find(name);
        return it == values.end() ? fallback : it->second;
    }
};

// Maps the text of an option to a value by exact, case-sensitive lookup. The error message lists
// the names in the map's sorted order, so "--window big" is answered with "--window is one of
// clean, maximized, normal".
template <class T>
T choice(const Arguments& args, const std::string& option, const std::map<std::string, T>& names,
         T fallback) {
    if (!args.has(option)) return fallback;
    auto it = names.find(args.value(option));
    if (it == names.end()) {
        std::string list;
        for (const auto& [name, value] : names) list += (list.empty() ? "" : ", ") + name;
        throw UsageError(option + " is one of " + list);
    }
    return it->second;
}

// Begins with a default-constructed CompileOptions and passes its own fields as fallbacks, so the
// defaults for caption, mail server, window and font size are kept in that type and not here. The
// switches, in contrast, set their fields outright, present or not.
compiler::CompileOptions compileOptions(const Arguments& args) {
    compiler::CompileOptions o;
    o.WebCaption = args.value("--caption", o.WebCaption);
    o.ServerAddr = args.value("--mail-server", o.ServerAddr);
    o.CopyEnabled = !args.has("--no-copy");
    o.PrintEnabled = !args.has("--no-print");
    o.PrintAllEnabled = args.has("--print-all");
    o.PresentationLocked = args.has("--lock-presentation");
    o.ToolbarShown = !args.has("--no-toolbar");
    o.StatusBarShown = !args.has("--no-status-bar");
    o.PanelOffered = !args.has("--no-panel");
    using compiler::InitialWindow;
    o.Window = choice<InitialWindow>(args, "--window",
                                     {{"normal", InitialWindow::Normal},
                                      {"maximized", InitialWindow::Maximized},
                                      {"clean", InitialWindow::Clean}},
                                     o.Window);
    using compiler::BaseFontSize;
    o.FontSize = choice<BaseFontSize>(args, "--font-size",
                                      {{"smallest", BaseFontSize::Smallest},
                                       {"small", BaseFontSize::Small},
                                       {"medium", BaseFontSize::Medium},
                                       {"large", BaseFontSize::Large},
                                       {"largest", BaseFontSize::Largest}},
                                      o.FontSize);
    // The flag and the date are set together, and only after the text has been read as a date;
    // without the option both keep their defaults.
    if (args.has("--expires")) {
        auto date = compiler::parseExpiryDate(args.value("--expires"));
        if (!date) throw UsageError("--expires takes a date as DD/MM/YYYY");
        o.Expires = true;
        o.ExpiryDate = *date;
    }
    return o;
}

// Returns 0 when the option is absent, which can't be confused with a request because a given
// number must be at least 1. compile() replaces that 0 with the default count for the indexer.
unsigned jobs(const Arguments& args) {
    if (!args.has("--jobs")) return 0;
    const std::string text = args.value("--jobs");
    // The order of these tests matters: std::stoi runs only on one to four digits, so it can
    // neither throw nor overflow. The largest number accepted is 9999, and "0" or "0000" fails the
    // last test.
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) < 1)
        throw UsageError("--jobs takes a number of threads from 1");
    return static_cast<unsigned>(std::stoi(text));
}

// Gives the program the web is appended to. A file named with --stub is returned as it is, without
// a test here; only the default beside this tool is checked for existence, so that the message can
// suggest --stub.
fs::path program(const Arguments& args) {
    if (args.has("--stub")) return args.value("--stub");
    fs::path beside = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "quillpost";
    if (!fs::exists(beside))
        throw UsageError("there is no program " + beside.string() +
                         " to append the web to; name one with --stub FILE");
    return beside;
}

// The portable program belongs to the program named: a build or an
// installation keeps the two together.
fs::path stub(const Arguments& args) {
    // The plain program is settled first even for --portable, since the portable one is looked up
    // from its path; --stub therefore also decides which portable program is found.
    fs::path file = program(args);
    if (!args.has("--portable")) return file;
    fs::path portable = platform::PortableStub(file);
    if (portable.empty())
        throw UsageError("there is no quillpost-portable beside " + file.string() +
                         " to make a portable web with");
    return portable;
}

// A bar on standard error, redrawn only when it moves.
class ProgressBar {
public:
    // Descriptor 2 is standard error. When it is redirected to a file or pipe, no bar is drawn and
    // the log stays free of redraws.
    ProgressBar() : shown_(::isatty(2)) {}
    ~ProgressBar() {
        // Ends the bar's line so that later output starts on a fresh one; without a drawn bar
        // there is no line to end.
        if (shown_ && drawn_ >= 0) std::cerr << "\n";
    }
    void update(std::int64_t done, std::int64_t total) {
        if (!shown_) return;
        // A total of zero counts as finished, which also avoids dividing by zero. For 50 of 200
        // this gives 25 percent, drawn below as 10 of 40 cells filled.
        int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent == drawn_) return;
        drawn_ = percent;
        std::string bar(static_cast<std::size_t>(percent * 40 / 100), '#');
        bar.resize(40, '.');
        // The carriage return puts the cursor back at the start of the line, so each drawing
        // covers the last. The bar is always 40 cells wide, and the percentage doesn't shrink
        // while work advances, so nothing old stays visible.
        std::cerr << "\r[" << bar << "] " << percent << "%" << std::flush;
    }

private:
    bool shown_;
    // The percentage last drawn. The initial -1 differs from 0, so the first update draws even
    // when no work is done yet.
    int drawn_ = -1;
};

// Thrown from the beforeCommit callback to leave compileWeb early. It does not derive from
// std::exception, so handlers for ordinary errors don't take it for one; compile() catches it by
// its own type.
struct StrictFailure {
    std::size_t findings;
};

// Checks the arguments, fills the request, runs the compile and prints the findings. It returns 0
// or, for findings under --strict, 2; every other failure leaves as an exception and becomes
// status 1 in main.
int compile(const Arguments& args) {
    if (args.positional.size() != 1) throw UsageError("give one start page");
    if (!args.has("-o")) throw UsageError("give the output file with -o OUT");
    compiler::CompileRequest request;
    request.StartFile = args.positional[0];
    if (!fs::is_regular_file(request.StartFile))
        throw UsageError("there is no page " + request.StartFile.string());
    request.Target = args.value("-o");
    request.Options = compileOptions(args);
    request.Jobs = jobs(args);
    request.Program = stub(args);
    request.OwnerNumber = web::installationOwnerNumber();
    // The request holds plain pointers to this converter and to the collectors below, so they are
    // locals of this function and must live until compileWeb has returned.
    platform::QtGifConverter gifs;
    request.Gifs = &gifs;
    // Left empty with --no-index, so that no indexer is built at all. Otherwise emplace builds it
    // in place and its address goes into the request; the optional must not be reset or refilled
    // before the compile ends.
    std::optional<search::CompileIndexer> indexer;
    if (!args.has("--no-index"))
        request.Collectors.push_back(
            &indexer.emplace(request.Jobs ? request.Jobs : compiler::defaultJobs()));
    web::NavigationCollector navigation;
    request.Collectors.push_back(&navigation);

    const bool strict = args.has("--strict");
    // Strict includes the check, so giving --strict alone is enough.
    const bool check = strict || args.has("--check");
    std::vector<web::CheckFinding> findings;
    compiler::CompileEvents events;
    ProgressBar bar;
    events.onProgress = [&](std::int64_t done, std::int64_t total) { bar.update(done, total); };
    events.onWarning = [](const std::string& m) {
        std::cerr << "quillpost-compile: " << m << "\n";
    };
    // Runs when the report on the web is ready but before the output is replaced, which is why
    // throwing here keeps OUT as it was. The findings are stored outside the callback before the
    // throw, so they can still be printed afterwards.
    events.beforeCommit = [&](const compiler::CompileReport& web) {
        if (!check) return;
        findings = web::checkWeb(web);
        if (strict && !findings.empty()) throw StrictFailure{findings.size()};
    };
    int status = 0;
    try {
        compiler::compileWeb(request, events);
    } catch (const StrictFailure&) {
        status = 2;
    }
    // Findings go to standard output and the messages to standard error, so a script can collect
    // the list alone. With --check they are printed but leave the status at 0.
    for (const auto& f : findings) std::cout << web::describe(f) << "\n";
    if (status == 2)
        std::cerr << "quillpost-compile: " << findings.size()
                  << " findings; nothing written (--strict)\n";
    return status;
}

// Writes one library for the owner number of this installation, the same number compile() puts
// into its webs. The name and the presence of -o are checked before anything is written.
int makeSecurity(const Arguments& args) {
    if (args.positional.size() != 2) throw UsageError("--make-security takes NAME and LEVEL");
    if (!args.has("-o")) throw UsageError("give the library file with -o FILE");
    const std::string& name = args.positional[0];
    if (!web::isSecurityLibraryName(name))
        throw UsageError("a security library name is 1 to 8 letters, digits, _ or -");
    const fs::path out = args.value("-o");
    web::MakeSecurityDll(out.string(), web::levelFromText(args.positional[1]),
                         web::installationOwnerNumber());
    const std::string expected = name + std::string(web::SecurityLibrarySuffix);
    // A differing file name is only worth a note, since the file can be renamed later: the library
    // is already written and the status stays 0.
    if (out.filename() != expected)
        std::cerr << "quillpost-compile: note: pages find this library only as " << expected
                  << "\n";
    return 0;
}

} // namespace

// Chooses the job by the first word alone. The help text goes to standard output with status 0
// when asked for, but to standard error with status 1 when there are no arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << Usage;
        return args.empty() ? 1 : 0;
    }
    try {
        // The word is cut off before parsing because it stands in neither option list; anywhere
        // but first it is refused as an unknown option.
        if (args[0] == "--make-security")
            return makeSecurity(Arguments({args.begin() + 1, args.end()}));
        return compile(Arguments(args));
    } catch (const UsageError& e) {
        // This handler must stay ahead of the one for std::exception, the base of UsageError, or
        // the hint would never be printed.
        std::cerr << "quillpost-compile: " << e.what()
                  << "\n(quillpost-compile --help tells more)\n";
    } catch (const std::exception& e) {
        std::cerr << "quillpost-compile: " << e.what() << "\n";
    }
    return 1;
}
