#include "search/PageAccess.h"

#include "platform/TextCase.h"
#include "store/WebDirectory.h"

namespace search {

namespace {

// The entry a page name means, with the first fall-backs of loading a page:
// ".htm" standing for ".html", and a name relative to the page that named it.
int findPage(const store::WebDirectory& directory, const std::string& name,
             const std::string& from) {
    int index = directory.FindEntry(name);
    if (index < 0 && platform::asciiUpper(name).ends_with(".HTM"))
        index = directory.FindEntry(name + "l");
    if (index < 0) {
        const std::size_t cut = from.find_last_of("\\:");
        if (cut != from.npos) index = directory.FindEntry(from.substr(0, cut + 1) + name);
    }
    if (index < 0 && name.starts_with('\\')) index = directory.FindEntry(name.substr(1));
    return index;
}

} // namespace

std::optional<std::string> StoreAccess::shownAs(const std::string& name) {
    std::string current = name, from;
    for (int step = 0; step <= MaxAlternates; ++step) {
        const int index = findPage(directory_, current, from);
        if (index < 0) return std::nullopt;
        const auto& entry = directory_[static_cast<std::size_t>(index)];
        if (entry.def.SecurityDLL.empty() || granted_(entry.def)) return entry.name;
        if (entry.def.SecurityAlternate.empty()) return std::nullopt;
        from = entry.name;
        current = entry.def.SecurityAlternate;
    }
    return std::nullopt;
}

} // namespace search
