/*
 * Resolves a name by trying the cheap answer first: once its slashes are turned, a name that
 * exists is returned at once. Otherwise path() keeps the longest existing lead and asks
 * listingOf() for a folder's entries wherever the next component does not exist as written. Those
 * listings collect in the object, so look-ups through one LocalNames share them, while LocalPath()
 * starts with none.
 */
#include "platform/LocalPath.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

bool existsAsWritten(const fs::path& Path) {
    std::error_code Error;
    return fs::exists(Path, Error);
}

} // namespace

const LocalNames::Listing& LocalNames::listingOf(const std::string& Folder) {
    const auto [It, Fresh] = Listings.try_emplace(Folder);
    if (!Fresh) return It->second;
    std::error_code Error;
    fs::directory_iterator Entry(Folder.empty() ? fs::path(".") : fs::path(Folder), Error);
    // A folder that cannot be read ends the loop through Error and leaves an empty or partial
    // listing, which is kept like a full one.
    for (; !Error && Entry != fs::directory_iterator(); Entry.increment(Error)) {
        std::string Name = Entry->path().filename().string();
        It->second.try_emplace(asciiUpper(Name), std::move(Name));
    }
    return It->second;
}

std::string LocalNames::path(std::string_view Name) {
    std::string Slashed(Name);
    std::replace(Slashed.begin(), Slashed.end(), '\\', '/');
    const fs::path Written(Slashed);
    if (Slashed.empty() || existsAsWritten(Written)) return Slashed;

    // The longest leading part that exists as written is taken as it is
    // (mostly the page's folder, so only the file's own name is looked up);
    // the rest is matched a component at a time.
    const fs::path Relative = Written.relative_path();
    const std::vector<fs::path> Parts(Relative.begin(), Relative.end());
    const auto Leading = [&](std::size_t Count) {
        fs::path Part = Written.root_path();
        for (std::size_t I = 0; I < Count; ++I) Part /= Parts[I];
        return Part;
    };
    // The whole name is already known not to exist, so the search starts one component short. For
    // Pics/Logo.GIF stored as pics/logo.gif, Kept falls from 1 to 0.
    std::size_t Kept = Parts.empty() ? 0 : Parts.size() - 1;
    while (Kept > 0 && !existsAsWritten(Leading(Kept))) --Kept;
    fs::path Found = Leading(Kept);
    // The first component here has just failed the existence test, so Missing spares it a second
    // one.
    for (bool Missing = true; Kept < Parts.size(); ++Kept, Missing = false) {
        const std::string Component = Parts[Kept].string();
        if (Component.empty() || Component == "." || Component == ".." ||
            (!Missing && existsAsWritten(Found / Parts[Kept]))) {
            Found /= Parts[Kept];
            continue;
        }
        const Listing& Entries = listingOf(Found.string());
        const auto Match = Entries.find(asciiUpper(Component));
        if (Match == Entries.end()) break;
        Found /= Match->second;
    }
    for (; Kept < Parts.size(); ++Kept) Found /= Parts[Kept];
    return Found.string();
}

std::string LocalPath(std::string_view Name) {
    return LocalNames().path(Name);
}

} // namespace platform
