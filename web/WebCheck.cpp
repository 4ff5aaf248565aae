/*
 * Rereads the source files of a compiled web and looks up what they refer to among the stored
 * names, collecting a finding for each target that is not there. checkWeb makes one Checker and
 * runs it once, as run hands its findings away. Pages are checked before map files, because
 * checkPage notes the first page that links a map and checkMap resolves the map's targets from
 * that page. Protected pages' alternates, contents and keywords, and names hidden by an earlier
 * entry follow, and the findings keep this order.
 */
#include "web/WebCheck.h"

#include "html/ImageCache.h"
#include "platform/Stream.h"
#include "platform/TextCase.h"
#include "web/LinkTarget.h"
#include "web/PageLookup.h"
#include "web/ServerMap.h"
#include "web/WebNavigation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <span>

namespace web {

namespace {

// The tail must be given in capitals, since only the text is raised before comparing. A text
// shorter than the tail is no match.
bool endsWithUpper(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           platform::asciiUpper(text.substr(text.size() - tail.size())) == tail;
}

// A tag attribute that names something the viewer fetches.
struct Reference {
    std::string what; // "link", "image", "map"
    std::string target;
    int line;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The references in a page: HREF of A and AREA, SRC of IMG, BACKGROUND of
// BODY. Comments hide what they hold, as they do for the viewer.
std::vector<Reference> pageReferences(const std::string& page) {
    static const std::map<std::pair<std::string, std::string>, const char*> wanted = {
        {{"A", "HREF"}, "link"},
        {{"AREA", "HREF"}, "link"},
        {{"IMG", "SRC"}, "image"},
        {{"BODY", "BACKGROUND"}, "image"}};
    std::vector<Reference> found;
    int line = 1;
    std::size_t i = 0, n = page.size();
    // Every move through the page goes through here, which keeps the line number right. "\r\n"
    // counts once, at the "\n", while a "\r" alone counts as a line end of its own.
    auto step = [&] {
        if (page[i] == '\n' || (page[i] == '\r' && (i + 1 == n || page[i + 1] != '\n'))) ++line;
        ++i;
    };
    // Takes letters, digits and hyphens in capitals, so that names match the table above. On
    // another character it returns an empty word and does not move.
    auto word = [&] {
        std::string w;
        while (i < n && (std::isalnum(static_cast<unsigned char>(page[i])) || page[i] == '-'))
            w += platform::asciiUpper(page[i]), step();
        return w;
    };
    while (i < n) {
        if (page.compare(i, 4, "<!--") == 0) {
            // The search starts behind the four opening characters, so "<!-->" does not close
            // itself. A comment that is never closed hides the rest of the page.
            std::size_t end = page.find("-->", i + 4);
            end = end == std::string::npos ? n : end + 3;
            while (i < end) step();
            continue;
        }
        if (page[i] != '<') {
            step();
            continue;
        }
        step();
        std::string tag = word();
        // An end tag such as "</A>" gives an empty word at the "/", so the loop is skipped for it.
        while (!tag.empty() && i < n && page[i] != '>') {
            while (i < n && isSpace(page[i])) step();
            int at = line;
            std::string name = word();
            // A character that can start no name, such as a stray "/", is stepped over; without
            // this the loop would stand still.
            if (name.empty()) {
                if (i < n && page[i] != '>') step();
                continue;
            }
            while (i < n && isSpace(page[i])) step();
            // An attribute without a value ends here, and the next round starts at the name behind
            // it.
            if (i >= n || page[i] != '=') continue;
            step();
            while (i < n && isSpace(page[i])) step();
            std::string value;
            // A quoted value may hold ">" and line ends. If its closing quote is missing, it takes
            // the rest of the page.
            if (i < n && (page[i] == '"' || page[i] == '\'')) {
                char quote = page[i];
                step();
                while (i < n && page[i] != quote) value += page[i], step();
                if (i < n) step();
            } else {
                while (i < n && !isSpace(page[i]) && page[i] != '>') value += page[i], step();
            }
            if (auto it = wanted.find({tag, name}); it != wanted.end())
                found.push_back({it->second, value, at});
        }
    }
    return found;
}

// Names of other sites, mail addresses, anchors in the page itself and the
// clean-screen exit are nothing the web has to hold.
bool isInsideTheWeb(const std::string& target) {
    if (target.empty() || target[0] == '#') return false;
    std::size_t colon = target.find(':');
    // A colon at position 1 follows a drive letter, as in "C:\A.HTM", and is no scheme. "mailto:x"
    // has its colon at 6, so its scheme is compared and the target counts as outside.
    if (colon != std::string::npos && colon > 1) {
        std::string scheme = platform::asciiUpper(target.substr(0, colon));
        if (scheme != "FILE") return false;
    }
    return true;
}

// The file part of a link as the viewer looks it up.
std::string lookupName(const std::string& target) {
    std::string name = html::WebToDosPath(target);
    // Without the character, find gives npos and substr keeps the whole name. "a.htm?q#top" loses
    // "#top" first and then "?q".
    name = name.substr(0, name.find('#'));
    return name.substr(0, name.find('?'));
}

// Whether following the link reads the store: pages and map files do;
// documents and programs live beside the program, outside the web.
bool isStoredLink(const std::string& target) {
    // The name is tested without its query, so "menu.map?3,4" still counts as a map file.
    const std::string name = lookupName(target);
    return endsWithUpper(name, ".MAP") ||
           ClassifyLink(target, false, nullptr).kind == LinkAction::Page;
}

// Reads the whole file at once. Nothing here or in Checker catches a stream error, so one ends the
// entire check.
std::string fileText(const std::filesystem::path& path) {
    platform::FileStream in(path.string(), platform::FileStream::Mode::Read);
    std::string text(static_cast<std::size_t>(in.size()), '\0');
    in.readExact({reinterpret_cast<std::uint8_t*>(text.data()), text.size()});
    return text;
}

// Keeps a reference to the report, which must outlive the checker.
class Checker {
public:
    explicit Checker(const compiler::CompileReport& web) : web_(web), names_(web.directory) {}

    std::vector<CheckFinding> run() {
        for (std::size_t i = 0; i < web_.files.size(); ++i)
            if (web_.files[i].kind == compiler::WebFile::Page) checkPage(i);
        for (std::size_t i = 0; i < web_.files.size(); ++i)
            if (endsWithUpper(web_.files[i].name, ".MAP")) checkMap(i);
        for (const auto& [name, def] : web_.directory) {
            // Only an alternate that is named but not found is reported here. Protected pages that
            // name none matter in checkNavigation, through their keywords.
            if (!def.SecurityDLL.empty() && !def.SecurityAlternate.empty() &&
                names_.page(def.SecurityAlternate, name) < 0)
                report(name, 0,
                       "protected page's alternate " + def.SecurityAlternate +
                           " is not in the web");
        }
        checkNavigation();
        // Linux tells names apart by case, the web does not.
        // (Entries past the files, such as the search index, come from no file.)
        for (std::size_t i = 0; i < std::min(web_.directory.size(), web_.files.size()); ++i) {
            // Directory entry i and files[i] belong together. FindEntry answers with a different
            // index when another entry of the same name is the one that gets found.
            const std::string& name = web_.directory[i].name;
            if (web_.directory.FindEntry(name) != static_cast<int>(i))
                report(name, 0,
                       "another file of this name comes first; " + web_.files[i].path +
                           " is never shown");
        }
        return std::move(findings_);
    }

private:
    void checkPage(std::size_t index) {
        const std::string& page = web_.files[index].name;
        for (const Reference& r : pageReferences(fileText(web_.files[index].path))) {
            // Links to documents and programs are passed over, but pictures are looked up whenever
            // they lie inside the web.
            if (!isInsideTheWeb(r.target) || (r.what == "link" && !isStoredLink(r.target)))
                continue;
            std::string name = lookupName(r.target);
            // Pictures are found as the window finds them, pages as links
            // find them.
            const bool rooted = !name.empty() && name.front() == '\\';
            // A picture name that starts with "\" is used as it stands; others are first joined to
            // the page's directory, with the bare name handed over as well.
            int found = r.what == "image"
                            ? names_.image(rooted ? name : DirectoryPart(page) + name, name)
                            : names_.page(name, page);
            if (found < 0) {
                report(page, r.line, r.what + " " + r.target + " is not in the web");
            } else if (endsWithUpper(web_.directory[static_cast<std::size_t>(found)].name,
                                     ".MAP")) {
                // Keyed by entry number, so different spellings of one map share a user.
                // try_emplace keeps the first page that links it.
                mapUsers_.try_emplace(static_cast<std::size_t>(found), page);
            }
        }
    }

    void checkMap(std::size_t index) {
        const std::string& map = web_.files[index].name;
        // A map that no page links resolves its targets from its own name. A FindEntry result of
        // -1 becomes a number no key has, and so ends the same way.
        auto user = mapUsers_.find(static_cast<std::size_t>(web_.directory.FindEntry(map)));
        const std::string& from = user == mapUsers_.end() ? map : user->second;
        int number = 0;
        for (const std::string& line : MapFileLines(fileText(web_.files[index].path))) {
            // Counted before anything can skip the line, so the number reported is the line's
            // place in the file, starting at 1.
            ++number;
            std::optional<std::string> target;
            try {
                target = MapLineTarget(line);
            } catch (const EConvertError& e) {
                // A line with bad coordinates gives one finding, and the lines after it are still
                // checked.
                report(map, number, e.what());
                continue;
            }
            if (target && isInsideTheWeb(*target) && isStoredLink(*target) &&
                names_.page(lookupName(*target), from) < 0)
                report(map, number, "map target " + *target + " is not in the web");
        }
    }

    // Contents entries that lead to no stored page, and keywords that only
    // protected pages without an alternate carry, which leave a reader
    // without the library nowhere to go.
    void checkNavigation() {
        NavigationGatherer gatherer;
        std::map<QString, std::pair<std::string, std::string>> closedKeywords; // key: word, page
        std::set<QString> openKeywords;
        for (const compiler::WebFile& file : web_.files) {
            if (file.kind != compiler::WebFile::Page) continue;
            const std::string text = fileText(file.path);
            const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
            NavigationGatherer::Page page = NavigationGatherer::read(file.name, bytes);
            // A page without an entry leaves def null and counts as open.
            const int entry = web_.directory.FindEntry(file.name);
            const store::TCompDef* def =
                entry < 0 ? nullptr : &web_.directory[static_cast<std::size_t>(entry)].def;
            const bool closed = def && !def->SecurityDLL.empty() &&
                                (def->SecurityAlternate.empty() ||
                                 names_.page(def->SecurityAlternate, file.name) < 0);
            // Keywords must be taken before the page is moved into the gatherer, which drops
            // protected pages altogether.
            for (const std::string& word : page.outline.keywords) {
                // The folded key makes "Café" and "cafe" one keyword, so an open page with either
                // spelling clears both.
                const QString key = indexKey(QString::fromStdString(word));
                if (!closed)
                    openKeywords.insert(key);
                else
                    closedKeywords.try_emplace(key, word, file.name);
            }
            gatherer.add(file.name, std::move(page));
        }
        // Called after the last add, since a later page may still be the one that marks itself as
        // contents.
        const StoredNavigation stored = gatherer.finish();
        // A lambda cannot name itself, so it receives itself as an argument to descend into the
        // children. Links are resolved from the contents page they were read from.
        const auto walk = [&](auto& self, const std::vector<ContentsItem>& items) -> void {
            for (const ContentsItem& item : items) {
                if (!item.link.empty() && isInsideTheWeb(item.link) && isStoredLink(item.link) &&
                    names_.page(lookupName(item.link), stored.contentsPage) < 0)
                    report(stored.contentsPage, 0,
                           "contents entry \"" + item.text + "\" leads to " + item.link +
                               ", which is not in the web");
                self(self, item.children);
            }
        };
        walk(walk, stored.contents);
        // Waits until all pages are read, because an open page carrying the word may come after
        // the closed one.
        for (const auto& [key, found] : closedKeywords)
            if (!openKeywords.count(key))
                report(found.second, 0,
                       "index keyword \"" + found.first +
                           "\" leads only to protected pages without an alternate");
    }

    void report(const std::string& entry, int line, std::string message) {
        findings_.push_back({entry, line, std::move(message)});
    }

    const compiler::CompileReport& web_;
    const StoredNames names_;
    std::map<std::size_t, std::string> mapUsers_; // map entry -> first page linking it
    std::vector<CheckFinding> findings_;
};

} // namespace

std::string describe(const CheckFinding& f) {
    return f.entry + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " + f.message;
}

std::vector<CheckFinding> checkWeb(const compiler::CompileReport& web) {
    return Checker(web).run();
}

} // namespace web
