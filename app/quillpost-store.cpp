// quillpost-store: compresses, expands, packs, lists and extracts the blocks
// and stores that compiled webs are made of.

#include "platform/Stream.h"
#include "platform/TextCase.h"
#include "platform/Unicode.h"
#include "store/Compress.h"
#include "store/StoreError.h"
#include "store/WebReader.h"
#include "store/WebWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::FileStream;
using platform::SaveFile;

namespace {

// The usage text also fixes what the code below has to keep: the form of stored names, the choice
// of the start page and the default caption. Change it together with storedName, defaultStartPage
// and pack.
const char* const Usage = R"(Usage:
  quillpost-store compress [--method lzh|rle|none] IN OUT
      Codes the whole of IN as one compressed block in OUT (default LZH).
  quillpost-store expand IN OUT
      Expands the block in IN (up to the end of the file) into OUT.
  quillpost-store pack DIR OUT [--stub FILE] [--start NAME] [--caption TEXT]
      Writes a store: the bytes of FILE (none by default) as the program
      image, every file under DIR as an LZH block named by its path relative
      to DIR (upper case, "\" between components), then the directory, the
      options record and the trailer. The start page defaults to the first
      .HTM or .HTML file in DIR itself, else the first in its folders; a
      --start naming no file under DIR is an error. The caption defaults to
      the name of DIR.
  quillpost-store list FILE
      Prints the options and every entry of the store in FILE.
  quillpost-store extract FILE NAME OUT
      Writes the stored file NAME (any case) of the store in FILE to OUT.
  quillpost-store --help
Errors are reported on standard error with exit status 1.
)";

// Thrown for a wrong command line. main adds the usage text to these messages and leaves it off
// for failures in the work itself.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Positional arguments and --options with one value each.
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    // Starts at 2 because argv[1] is the command. known lists the options that one command
    // accepts, so "compress --stub x" is refused although pack knows --stub.
    Arguments(int argc, char** argv, const std::vector<std::string>& known) {
        for (int i = 2; i < argc; ++i) {
            std::string a = argv[i];
            if (a.rfind("--", 0) != 0) {
                positional.push_back(a);
                continue;
            }
            if (std::find(known.begin(), known.end(), a) == known.end()) {
                throw UsageError("unknown option " + a);
            }
            if (i + 1 >= argc) throw UsageError(a + " needs a value");
            // Takes the next word as the value whatever it looks like: "--caption --start" sets
            // the caption to "--start". A repeated option keeps its last value.
            options[a] = argv[++i];
        }
    }
    void expect(std::size_t count) const {
        if (positional.size() != count) throw UsageError("wrong number of arguments");
    }
    // Tells an absent option from an empty one: an option given as "" returns "", not the
    // fallback. The result is a copy because the fallback may be a temporary of the caller.
    std::string option(const std::string& name, const std::string& fallback = {}) const {
        auto it = options.find(name);
        return it == options.end() ? fallback : it->second;
    }
};

int compress(const Arguments& args) {
    args.expect(2);
    static const std::map<std::string, int> methods = {
        {"lzh", store::cmLZH}, {"rle", store::cmRLE}, {"none", store::cmStored}};
    // The method is looked up before either file is opened, so a wrong name stops the command with
    // OUT untouched. The match is exact, and "LZH" is refused.
    auto method = methods.find(args.option("--method", "lzh"));
    if (method == methods.end()) throw UsageError("--method is lzh, rle or none");
    FileStream in(args.positional[0], FileStream::Mode::Read);
    SaveFile out(args.positional[1]);
    store::TCompress().CompressStream(out, in, method->second);
    // Comes last on purpose: an exception while coding leaves the function before the output is
    // committed.
    out.commit();
    return 0;
}

// Works like compress in reverse, but takes no method from the command line. Here too commit waits
// until the whole block has been expanded.
int expand(const Arguments& args) {
    args.expect(2);
    FileStream in(args.positional[0], FileStream::Mode::Read);
    SaveFile out(args.positional[1]);
    store::TCompress().ExpandStream(out, in);
    out.commit();
    return 0;
}

// Builds the name an entry has in the store, for example sub/page.htm becomes "SUB\PAGE.HTM". pack
// uses it both for the files and for checking --start, so that the two compare in the same form.
std::string storedName(const fs::path& relative) {
    std::string name;
    for (const auto& part : relative) {
        if (!name.empty()) name += '\\';
        name += part.string();
    }
    return platform::asciiUpper(name);
}

// Expects a name already put through storedName, since it compares with upper case only;
// "page.htm" would not count. A dot in a folder name does no harm: for "V1.HTM\README" the tail is
// ".HTM\README", which matches neither ending.
bool isPage(const std::string& name) {
    auto dot = name.rfind('.');
    return dot != std::string::npos && (name.substr(dot) == ".HTM" || name.substr(dot) == ".HTML");
}

// Finds the last real component even when dir is written as "." or ends in a slash. With
// /work/site as the current folder, "." becomes "/work/site/" after normalising, whose file name
// is empty, so the parent is taken and the result is "site". The file system root gives an empty
// string.
std::string directoryName(const fs::path& dir) {
    fs::path p = fs::absolute(dir).lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.filename().string();
}

// Every file under root but out, as paths relative to root in sorted order.
// A folder that cannot be read is an error that names it.
std::vector<fs::path> webFiles(const fs::path& root, const fs::path& out) {
    std::error_code ec;
    std::vector<fs::path> files;
    fs::path reading = root;
    // A failed step sets ec and also moves the iterator to the end, so the loop stops either way
    // and ec is looked at again afterwards. Without that check an unreadable folder would pass for
    // the end of the tree and the store would silently lack files.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Trouble with a single entry is kept apart from ec so that it does not end the walk; an
        // entry whose type cannot be read is left out.
        std::error_code ignored;
        // Leaves out an OUT that an earlier run wrote inside DIR, which would otherwise be packed
        // into its own successor. The entry is made canonical because out already is, so different
        // spellings of the same path still match.
        if (it->is_regular_file(ignored) && fs::weakly_canonical(it->path(), ignored) != out)
            files.push_back(fs::relative(it->path(), root));
        reading = it->path(); // the next step opens it when it is a folder
    }
    if (ec)
        throw platform::Exception("cannot read the folder " + reading.string() + ": " +
                                  ec.message());
    // Directory iteration has no set order. Sorting makes the order of the blocks repeatable and
    // also settles which page defaultStartPage meets first.
    std::sort(files.begin(), files.end());
    return files;
}

// The first page in the root folder, else the first anywhere, else none.
std::string defaultStartPage(const std::vector<std::string>& names) {
    std::string first;
    for (const auto& name : names) {
        if (!isPage(name)) continue;
        if (name.find('\\') == std::string::npos) return name;
        if (first.empty()) first = name;
    }
    return first;
}

// Gathers and checks the names first, then writes in the order stub, files, closing records.
// names[i] is the stored name of files[i], so the two lists must keep the same order and length.
int pack(const Arguments& args) {
    args.expect(2);
    fs::path root = args.positional[0];
    if (!fs::is_directory(root)) throw UsageError(root.string() + " is not a directory");
    std::error_code ec;
    const std::vector<fs::path> files =
        webFiles(root, fs::weakly_canonical(args.positional[1], ec));
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(storedName(f));
    std::string start = args.option("--start", defaultStartPage(names));
    // Only a --start from the command line is checked. The default comes from names itself, or is
    // empty when there is no page, and an empty default is accepted.
    if (args.options.count("--start") &&
        std::find(names.begin(), names.end(), storedName(fs::path(start))) == names.end())
        throw platform::Exception("--start " + start + " names no file under " + root.string());

    // Created after the checks above, so that a wrong DIR or start page is reported before any
    // output is begun.
    SaveFile out(args.positional[1]);
    // The stub has to be copied before the writer adds anything, as the program image stands at
    // the front of the file. An empty --stub counts as none.
    if (auto stub = args.option("--stub"); !stub.empty()) {
        FileStream in(stub, FileStream::Mode::Read);
        platform::copyStream(in, out, in.size());
    }
    store::TCompress compressor;
    store::WebWriter writer(out, compressor);
    for (std::size_t i = 0; i < files.size(); ++i) {
        FileStream in((root / files[i]).string(), FileStream::Mode::Read);
        writer.addFile(names[i], in);
    }
    store::WebOptions options;
    options.StartPage = start;
    options.WebCaption = args.option("--caption", directoryName(root));
    using namespace store::WebFlags;
    options.WebFlags = CopyEnabled | PrintEnabled | PrintAllEnabled | FontMedium | WindowNormal |
                       ToolbarShown | StatusBarShown;
    // finish takes the completed options and must follow the last addFile; commit in turn must
    // follow finish, or the output would be committed without its closing part.
    writer.finish(options);
    out.commit();
    return 0;
}

std::string describeDate(double value) {
    // Exactly zero stands for no expiry date, so it is caught before it can be turned into a
    // calendar date.
    if (value == 0.0) return "0 (none)";
    auto d = store::civilDate(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

int list(const Arguments& args) {
    args.expect(1);
    FileStream in(args.positional[0], FileStream::Mode::Read);
    store::LoadedWeb web = store::LoadWebDirectory(in);
    const store::WebOptions& o = web.options;
    char flags[8];
    std::snprintf(flags, sizeof flags, "0x%04X", o.WebFlags);
    // Names and texts come from the web: a crafted one must not reach the
    // terminal as escape sequences.
    using platform::printable;
    std::cout << "OwnerNumber: " << o.OwnerNumber << "\n"
              << "StartPage: " << printable(o.StartPage) << "\n"
              << "WebCaption: " << printable(o.WebCaption) << "\n"
              << "ServerAddr: " << printable(o.ServerAddr) << "\n"
              << "WebFlags: " << flags << "\n"
              << "ExpiryDate: " << describeDate(o.ExpiryDate) << "\n"
              << "DefBackground: " << o.DefBackground << "\n"
              << "DefFontColor: " << o.DefFontColor << "\n"
              << "DefHotSpotColor: " << o.DefHotSpotColor << "\n"
              << "DefFontName: " << printable(o.DefFontName) << "\n"
              << "DefPreFontName: " << printable(o.DefPreFontName) << "\n"
              << "Entries: " << web.directory.size() << "\n";
    for (const auto& [name, d] : web.directory) {
        std::cout << printable(name) << "\tOffset=" << d.Offset << "\tSize=" << d.Size
                  << "\tPrintSequence=" << d.PrintSequence << "\tSecurityLevel=" << d.SecurityLevel
                  << "\tHelpContext=" << d.HelpContext
                  << "\tTransparentColor=" << d.TransparentColor
                  << "\tSecurityDLL=" << printable(d.SecurityDLL)
                  << "\tSecurityAlternate=" << printable(d.SecurityAlternate) << "\n";
    }
    return 0;
}

int extract(const Arguments& args) {
    args.expect(3);
    FileStream in(args.positional[0], FileStream::Mode::Read);
    store::WebReader reader(in);
    int index = reader.FindEntry(args.positional[1]);
    // A negative index means the name was not found. Testing it before SaveFile is made keeps a
    // mistyped name from starting an output file.
    if (index < 0) throw store::EStoreError("No stored file named " + args.positional[1]);
    SaveFile out(args.positional[2]);
    reader.ExpandEntry(index, out);
    out.commit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Without arguments argv[1] is a null pointer, from which a string must not be built. The
    // empty command then ends below as "no command given".
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage;
        return 0;
    }
    // The Arguments are built inside the try block because their constructor throws UsageError for
    // unknown options and missing values.
    try {
        if (command == "compress") return compress(Arguments(argc, argv, {"--method"}));
        if (command == "expand") return expand(Arguments(argc, argv, {}));
        if (command == "pack")
            return pack(Arguments(argc, argv, {"--stub", "--start", "--caption"}));
        if (command == "list") return list(Arguments(argc, argv, {}));
        if (command == "extract") return extract(Arguments(argc, argv, {}));
        throw UsageError(command.empty() ? "no command given" : "unknown command " + command);
    } catch (const UsageError& e) {
        std::cerr << "quillpost-store: " << e.what() << "\n\n" << Usage;
    } catch (const std::exception& e) {
        std::cerr << "quillpost-store: " << e.what() << "\n";
    }
    return 1;
}
