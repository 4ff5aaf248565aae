// quillpost-search: searches every page of a web folder or a compiled web
// from the command line, as Search Web does in the window.

#include "compiler/WebCompiler.h"
#include "dump/JsonWriter.h"
#include "platform/Unicode.h"
#include "platform/Windows1252.h"
#include "search/PageAccess.h"
#include "search/PageSource.h"
#include "search/SearchError.h"
#include "search/WebIndex.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"
#include "web/PageAccess.h"
#include "web/WebNavigation.h"

#include <QCoreApplication>

#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Answers either a query or a request for the web's contents or keywords, for two kinds of input.
// main parses the words and then chooses by what the path is: a directory goes to searchFolder,
// anything else to searchCompiled. Both build an index or a navigation from their own source and
// hand it to the shared print or printNavigation, which get the means to name a page from their
// caller. Results go to standard output, while notices and errors go to standard error.
const char* const Usage = R"(Usage: quillpost-search WEB QUERY [--limit N] [--json]
       quillpost-search WEB --contents | --index
  Searches the pages of WEB, a web folder or a compiled web, and prints the
  best N (default 20) best first, one line each: page name, title and a
  snippet with the matches in [brackets], separated by tabs.
  QUERY holds words, "exact phrases" and prefixes such as photo*; every
  term must occur, and case and accents do not count.
  --json prints a JSON array of {"name", "title", "snippet"} objects; a
  snippet is a list of texts in which every second one is a match.
  A compiled web without a stored index is indexed in memory first. Its
  protected pages are never in the stored index: they are found only when a
  security library beside this program or in the user's Quillpost data
  folder grants their level, and are indexed here first.
  --contents prints the web's contents as the side panel shows it, one entry
  a line: its depth (1 at the top), text and page (with "#anchor"), separated
  by tabs. --index prints its keywords in order, one line per keyword and
  page: keyword, page title and page. Protected pages are in them only as
  their security libraries open them, else as their alternate pages.
  Exit status: 0 (also when nothing is found), 1 on errors.
)";

// Raised for a wrong command line; main prints the whole help text after it, which it does not do
// for failures of the search itself.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One parsed command line. The query stays empty in the contents and index modes, which take only
// a web.
struct Options {
    std::string web, query;
    std::size_t limit = 20;
    bool json = false;
    enum { Search, Contents, Index } mode = Search;
};

// Collects options and positionals in any order and judges the number of positionals at the end,
// because the mode, which may come last, decides how many are right. If both --contents and
// --index are given, the later one counts.
Options parse(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json") {
            options.json = true;
        } else if (a == "--contents") {
            options.mode = Options::Contents;
        } else if (a == "--index") {
            options.mode = Options::Index;
        } else if (a == "--limit") {
            if (++i >= argc) throw UsageError("--limit needs a number");
            const std::string_view n = argv[i];
            auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), options.limit);
            // The conversion must reach the end of the text, so "20x" is refused although 20 was
            // read. Signs and leading blanks fail too, since from_chars skips neither for an
            // unsigned number.
            if (error != std::errc() || end != n.data() + n.size() || options.limit == 0 ||
                options.limit > 100000)
                throw UsageError("--limit takes a number from 1 to 100000");
        } else if (a.starts_with("--")) {
            // Only a double dash marks an option here, so a query such as "-x" passes as a
            // positional.
            throw UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (options.mode != Options::Search) {
        if (positional.size() != 1) throw UsageError("give one web with --contents or --index");
        options.web = positional[0];
        return options;
    }
    if (positional.size() != 2) throw UsageError("give a web and a query");
    options.web = positional[0];
    options.query = positional[1];
    return options;
}

// Prints hits in the order received, as tab-separated lines or as JSON. The compiled flag tells
// whether page names still need converting to UTF-8; titles and snippets are used as they come.
void print(const std::vector<search::SearchHit>& hits, bool json, bool compiled) {
    // Entry names of a compiled web are in the pages' code page.
    auto name = [&](const std::string& n) {
        return compiled ? platform::utf8FromWindows1252(n) : n;
    };
    if (!json) {
        for (const auto& hit : hits) {
            std::string snippet;
            // Pieces alternate between plain text and match, starting with plain text, so the odd
            // ones get brackets: "a ", "photo", " of" becomes "a [photo] of". A snippet that opens
            // with a match has an empty first piece.
            for (std::size_t i = 0; i < hit.snippet.size(); ++i)
                snippet += i % 2 ? "[" + hit.snippet[i] + "]" : hit.snippet[i];
            // The web's texts must not reach the terminal as escape sequences.
            using platform::printable;
            std::cout << printable(name(hit.name)) << '\t' << printable(hit.title) << '\t'
                      << printable(snippet) << '\n';
        }
        return;
    }
    dump::JsonWriter out;
    out.BeginArray();
    for (const auto& hit : hits) {
        out.BeginObject();
        out.Field("name", name(hit.name));
        out.Field("title", hit.title);
        out.BeginArray("snippet");
        // The pieces stay separate instead of being joined with brackets, so a reader can tell a
        // match from a bracket that is part of the page's text. Empty pieces must be written too,
        // or the alternation would shift.
        for (const auto& part : hit.snippet) out.Field("", part);
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    std::cout << out.Text() << '\n';
}

// The contents or the index, pages named by `pageName`.
void printNavigation(const web::WebNavigation& nav, bool contents,
                     const std::function<std::string(int entry)>& pageName) {
    using platform::printable;
    if (contents) {
        // A lambda cannot call itself by name, so it receives itself as its first parameter. Each
        // node is printed before its children, which gives the lines the order of the tree read
        // from top to bottom.
        const auto walk = [&](auto& self, const std::vector<int>& nodes, int depth) -> void {
            for (int n : nodes) {
                const web::ContentsNode& node = nav.nodes[std::size_t(n)];
                // A negative entry is a heading without a page; it must not reach pageName, which
                // uses the number as an index. The line is still printed, so the depth of its
                // children makes sense.
                std::string page = node.entry < 0 ? std::string() : pageName(node.entry);
                if (!node.anchor.empty()) page += "#" + node.anchor;
                std::cout << depth << '\t' << printable(node.text) << '\t' << printable(page)
                          << '\n';
                self(self, node.children, depth + 1);
            }
        };
        return walk(walk, nav.roots, 1);
    }
    // A keyword with three pages gives three lines, each repeating the keyword, so that every line
    // can be read alone.
    for (const web::IndexEntry& entry : nav.index)
        for (const auto& target : entry.pages)
            std::cout << printable(entry.keyword) << '\t' << printable(target.title) << '\t'
                      << printable(pageName(target.entry)) << '\n';
}

// Handles a web that is still a folder of files. No access check is passed on here, unlike for a
// compiled web, and the index is built afresh in each run.
int searchFolder(const Options& options) {
    if (options.mode != Options::Search) {
        const fs::path root(options.web);
        const web::FolderNavigation folder = web::navigationOfFolder(root);
        // Turns an entry number into a path relative to the web's folder, with forward slashes, so
        // the output does not depend on where the folder lies.
        printNavigation(folder.navigation, options.mode == Options::Contents, [&](int entry) {
            return fs::path(folder.files[std::size_t(entry)].path)
                .lexically_relative(root)
                .generic_string();
        });
        return 0;
    }
    search::FolderPages pages(options.web);
    search::SearchIndex index = search::indexFolder(pages, compiler::defaultJobs());
    print(index.search(options.query, options.limit, pages), options.json, false);
    // Asked for only after the search, when the pages have been used for both indexing and
    // snippets. Unreadable pages are reported but do not change the status, as the rest was
    // searched.
    for (const auto& name : pages.unreadable())
        std::cerr << "quillpost-search: cannot read " << platform::printable(name)
                  << "; it is not searched\n";
    return 0;
}

// Handles a web stored in a file. The stream, the reader and the access check are locals that the
// later steps refer to, so their order of declaration should be kept.
int searchCompiled(const Options& options) {
    platform::FileStream file(options.web, platform::FileStream::Mode::Read);
    // Tested before the reader is built, so that a file of another kind gets a plain message.
    if (!store::hasWebTrailer(file))
        throw search::ESearchError(options.web + " is neither a web folder nor a compiled web.");
    store::WebReader web(file);
    // Protected pages are judged by the reader's security libraries, as
    // opening them would be.
    const std::int32_t owner = web.options().OwnerNumber;
    const std::vector<std::string> folders = web::securityLibraryFolders();
    // One check serves the navigation, the index and the search, so the three agree on which
    // protected pages are open. It captures the owner number and the folders by reference.
    const search::AccessCheck granted = [&](const store::TCompDef& entry) {
        return web::CheckPageAccess(entry, owner, folders);
    };
    if (options.mode != Options::Search) {
        const web::WebNavigation nav = web::navigationOfWeb(web, granted);
        printNavigation(nav, options.mode == Options::Contents, [&](int entry) {
            return platform::utf8FromWindows1252(web.directory()[std::size_t(entry)].name);
        });
        return 0;
    }
    // A negative result means there is no such entry. The notice goes to standard error, so JSON
    // on standard output remains valid.
    if (web.FindEntry(store::SearchIndexEntry) < 0)
        std::cerr << "quillpost-search: " << options.web
                  << " has no stored index; indexing its pages now\n";
    search::SearchIndex index = search::readerIndex(web, granted);
    search::StorePages pages(web);
    web::SearchAccess access(web.directory(), granted);
    print(index.search(options.query, options.limit, pages, &access), options.json, true);
    return 0;
}

} // namespace

// Help is recognised only as the sole argument; beside other words, --help is refused as an
// unknown option.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << Usage;
        return 0;
    }
    try {
        const Options options = parse(argc, argv);
        std::error_code error;
        // The overload with an error code returns false instead of throwing, so a path that does
        // not exist goes on to searchCompiled and fails there.
        if (fs::is_directory(options.web, error)) return searchFolder(options);
        return searchCompiled(options);
    } catch (const UsageError& e) {
        std::cerr << "quillpost-search: " << e.what() << "\n\n" << Usage;
    } catch (const std::exception& e) {
        std::cerr << "quillpost-search: " << e.what() << "\n";
    }
    return 1;
}
