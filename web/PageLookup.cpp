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
    for (std::string_view s = name; s.find('\\') != std::string_view::npos;) {
        s.remove_prefix(s.find('\\') + 1);
        if (int i = web.FindEntry(s); i >= 0) return i;
    }
    if (int i = lastEndingIn(web, upper); i >= 0) return i;
    const auto sep = upper.find_last_of('\\');
    return lastEndingIn(web, sep == std::string::npos ? upper : upper.substr(sep + 1));
}

namespace {

int findStored(const store::WebDirectory& web, std::string_view name,
               std::string_view currentPage) {
    int index = web.FindEntry(name);
    if (index < 0 && endsWithUpper(name, ".HTM")) index = web.FindEntry(std::string(name) + "l");
    if (index >= 0) return index;
    std::string relative = DirectoryPart(currentPage) + std::string(name);
    if ((index = web.FindEntry(relative)) >= 0) return index;
    if (startsWith(relative, "\\") && (index = web.FindEntry(relative.substr(1))) >= 0)
        return index;
    if (startsWith(name, "\\")) name.remove_prefix(1);
    if ((index = web.FindEntry(name)) >= 0) return index;
    if ((index = FindByFileName(web, name)) >= 0) return index;
    return FindByPathSuffix(web, name);
}

} // namespace

int FindPage(const store::WebDirectory& web, std::string_view name, std::string_view currentPage) {
    const int index = findStored(web, name, currentPage);
    // The search index is stored like a file but is no page, whatever a link
    // names.
    return index >= 0 && web[static_cast<std::size_t>(index)].name == store::SearchIndexEntry
               ? -1
               : index;
}

bool ExtractPage(store::WebReader& web, std::string_view name, std::string_view currentPage,
                 const PageGuard& guard, platform::Stream& target, int* found) {
    std::string wanted(name);
    std::set<int> seen;
    for (int step = 0; step <= MaxAlternates; ++step) {
        const int index = FindPage(web.directory(), wanted, currentPage);
        if (index < 0) return false;
        if (!seen.insert(index).second) {
            // A chain of alternates that comes back to a page ends as that
            // page's refusal, which the guard tells the reader.
            store::WebDirectory::Entry last = web.directory()[index];
            last.def.SecurityAlternate.clear();
            if (guard) guard(last);
            return false;
        }
        const PageAccess access = guard ? guard(web.directory()[index]) : PageAccess{};
        if (access.kind == PageAccess::Refused) return false;
        if (access.kind == PageAccess::Alternate) {
            wanted = access.alternate;
            continue;
        }
        web.ExpandEntry(index, target);
        if (found) *found = index;
        return true;
    }
    return false;
}

} // namespace web
