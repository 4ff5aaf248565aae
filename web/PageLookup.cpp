/*
 * Turns the name in a link into the index of a stored entry and decides whether that entry may be
 * shown. The lookups run from the exact name to ever looser matches, and the first hit ends them.
 * StoredNames::shown alternates between lookup and guard: an alternate page named by the guard is
 * looked up and judged like the first. ExtractPage and SearchAccess both go through it, so reading
 * and searching follow the same decisions.
 */
#include "web/PageLookup.h"
#include "platform/TextCase.h"

#include "store/SearchEntry.h"

#include <set>

namespace web {

namespace {

using platform::asciiUpper;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWithUpper(std::string_view name, std::string_view upperSuffix) {
    return name.size() >= upperSuffix.size() &&
           asciiUpper(name.substr(name.size() - upperSuffix.size())) == upperSuffix;
}

// The last entry whose name ends in `upperSuffix`, or -1.
int lastEndingIn(const store::WebDirectory& web, std::string_view upperSuffix) {
    // Every name ends in an empty suffix, so without this test the last entry would match.
    if (upperSuffix.empty()) return -1;
    for (int i = static_cast<int>(web.size()) - 1; i >= 0; --i) {
        if (endsWithUpper(web[i].name, upperSuffix)) return i;
    }
    return -1;
}

// Alternate pages may name each other; a chain longer than this is a loop.
constexpr int MaxAlternates = 16;

} // namespace

AnchorSplit SplitAnchor(std::string_view name) {
    const auto hash = name.find('#');
    if (hash == std::string_view::npos) return {std::string(name), {}};
    return {std::string(name.substr(0, hash)), std::string(name.substr(hash))};
}

std::string DirectoryPart(std::string_view name) {
    const auto sep = name.find_last_of("\\:");
    return sep == std::string_view::npos ? std::string() : std::string(name.substr(0, sep + 1));
}

std::string FileNamePart(std::string_view name) {
    const auto sep = name.find_last_of("\\:");
    return std::string(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

int FindByFileName(const store::WebDirectory& web, std::string_view name) {
    const std::string key = asciiUpper(FileNamePart(name));
    for (int i = static_cast<int>(web.size()) - 1; i >= 0; --i) {
        if (asciiUpper(FileNamePart(web[i].name)) == key) return i;
    }
    return -1;
}

int FindByPathSuffix(const store::WebDirectory& web, std::string_view name) {
    const std::string upper = asciiUpper(name);
    if (startsWith(upper, "HTTP") || startsWith(upper, "FTP")) return -1;
    // Drops one leading folder at a time: "C:\web\img\a.gif" is tried as "web\img\a.gif",
    // "img\a.gif" and "a.gif". The longest remainder comes first, so the match keeps as much of
    // the path as possible.
    for (std::string_view s = name; s.find('\\') != std::string_view::npos;) {
        s.remove_prefix(s.find('\\') + 1);
        if (int i = web.FindEntry(s); i >= 0) return i;
    }
    // Here the stored name may be the longer one: "img\a.gif" finds "web\img\a.gif".
    if (int i = lastEndingIn(web, upper); i >= 0) return i;
    const auto sep = upper.find_last_of('\\');
    return lastEndingIn(web, sep == std::string::npos ? upper : upper.substr(sep + 1));
}

int StoredNames::page(std::string_view name, std::string_view currentPage) const {
    const int index = stored(name, currentPage);
    // The search index and the contents are stored like files but are no
    // pages, whatever a link names.
    return index >= 0 && store::isReservedEntry(directory_[static_cast<std::size_t>(index)].name)
               ? -1
               : index;
}

int StoredNames::stored(std::string_view name, std::string_view currentPage) const {
    int index = directory_.FindEntry(name);
    // "a.htm" is also tried as "a.html", before the current page's folder comes into play.
    if (index < 0 && endsWithUpper(name, ".HTM"))
        index = directory_.FindEntry(std::string(name) + "l");
    if (index >= 0) return index;
    // From "docs\index.htm" the name "a.htm" becomes "docs\a.htm". A current page without a folder
    // leaves the name as it was.
    std::string relative = DirectoryPart(currentPage) + std::string(name);
    if ((index = directory_.FindEntry(relative)) >= 0) return index;
    if (startsWith(relative, "\\") && (index = directory_.FindEntry(relative.substr(1))) >= 0)
        return index;
    if (startsWith(name, "\\")) name.remove_prefix(1);
    if ((index = directory_.FindEntry(name)) >= 0) return index;
    // From here on folders are ignored or matched only in part, so these steps must stay behind
    // the exact ones; otherwise a file of the same name in another folder could win.
    if ((index = FindByFileName(directory_, name)) >= 0) return index;
    return FindByPathSuffix(directory_, name);
}

int StoredNames::image(std::string_view name) const {
    const std::string upper = asciiUpper(name);
    int index = directory_.FindEntry(upper);
    // Only one leading separator is dropped. Unlike pages, pictures may also start with "/".
    if (index < 0 && (startsWith(upper, "\\") || startsWith(upper, "/")))
        index = directory_.FindEntry(upper.substr(1));
    if (index < 0) index = FindByPathSuffix(directory_, upper);
    return index;
}

int StoredNames::image(std::string_view inFolder, std::string_view asWritten) const {
    const int index = image(inFolder);
    // When both spellings are equal the second search could only fail again, so it is skipped.
    return index < 0 && inFolder != asWritten ? image(asWritten) : index;
}

int StoredNames::shown(std::string_view name, std::string_view currentPage,
                       const PageGuard& guard) const {
    std::string wanted(name);
    // Holds indexes, not names, so two spellings of one page count as the same page.
    std::set<int> seen;
    // Judges at most 17 pages: the one asked for and 16 alternates.
    for (int step = 0; step <= MaxAlternates; ++step) {
        const int index = page(wanted, currentPage);
        if (index < 0) return -1;
        const store::WebDirectory::Entry& entry = directory_[static_cast<std::size_t>(index)];
        if (!seen.insert(index).second) {
            // A chain of alternates that comes back to a page ends as that
            // page's refusal, which the guard tells the reader.
            store::WebDirectory::Entry last = entry;
            // With the alternate cleared, a guard from pageGuard can no longer answer Alternate
            // and so reports the refusal. The change is made on a copy, and the directory entry
            // keeps its alternate.
            last.def.SecurityAlternate.clear();
            if (guard) guard(last);
            return -1;
        }
        // An empty guard grants every page.
        const PageAccess access = guard ? guard(entry) : PageAccess{};
        if (access.kind == PageAccess::Refused) return -1;
        if (access.kind == PageAccess::Granted) return index;
        wanted = access.alternate;
    }
    return -1;
}

bool ExtractPage(store::WebReader& web, std::string_view name, std::string_view currentPage,
                 const PageGuard& guard, platform::Stream& target, int* found) {
    const int index = StoredNames(web.directory()).shown(name, currentPage, guard);
    if (index < 0) return false;
    // Nothing is written to target before the guard has agreed. If the expansion throws, found
    // keeps its old value.
    web.ExpandEntry(index, target);
    if (found) *found = index;
    return true;
}

PageGuard pageGuard(search::AccessCheck granted, std::function<void()> refused) {
    return [granted = std::move(granted),
            refused = std::move(refused)](const store::WebDirectory::Entry& e) -> PageAccess {
        // An entry without a library is granted without calling the check, which must hold a
        // function by the time a protected entry arrives.
        if (e.def.SecurityDLL.empty() || granted(e.def)) return {};
        if (!e.def.SecurityAlternate.empty())
            return {PageAccess::Alternate, e.def.SecurityAlternate};
        if (refused) refused();
        return {PageAccess::Refused, {}};
    };
}

bool SearchAccess::opens(const std::string& name) {
    const int index = directory_.FindEntry(name);
    // The index must be the same one: an entry that gives way to its alternate is not listed under
    // its own name. The guard has no refusal callback here, so a search shows no messages.
    return index >= 0 && StoredNames(directory_).shown(name, {}, guard_) == index;
}

} // namespace web
