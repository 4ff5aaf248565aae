/*
 * Resolves a written path by walking its components: each is taken as it stands where it exists,
 * and otherwise replaced by the first folder entry equal to it without case. At the first
 * component with no match the walk ends, and the rest is appended unchanged.
 */
#include "platform/LocalPath.h"

#include "platform/TextCase.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The entry of Folder whose name matches Component without case, or none.
std::optional<fs::path> FindWithoutCase(const fs::path& Folder, const std::string& Component) {
    std::error_code Error;
    // An empty folder is the start of a relative path: the current directory is listed, yet the
    // result stays relative.
    fs::directory_iterator It(Folder.empty() ? fs::path(".") : Folder, Error);
    for (; !Error && It != fs::directory_iterator(); It.increment(Error))
        if (asciiEqualNoCase(It->path().filename().string(), Component))
            return Folder / It->path().filename();
    return std::nullopt;
}

} // namespace

std::string LocalPath(std::string_view Name) {
    std::string Slashed(Name);
    std::replace(Slashed.begin(), Slashed.end(), '\\', '/');
    std::error_code Error;
    const fs::path Written(Slashed);
    // A path that exists as written needs no folder scans.
    if (Slashed.empty() || fs::exists(Written, Error)) return Slashed;

    fs::path Found = Written.root_path();
    const fs::path Relative = Written.relative_path();
    auto Part = Relative.begin();
    const auto End = Relative.end();
    for (; Part != End; ++Part) {
        const std::string Component = Part->string();
        if (Component.empty() || Component == "." || Component == ".." ||
            fs::exists(Found / *Part, Error)) {
            Found /= *Part;
            continue;
        }
        const auto Match = FindWithoutCase(Found, Component);
        if (!Match) break;
        Found = *Match;
    }
    for (; Part != End; ++Part) Found /= *Part;
    return Found.string();
}

} // namespace platform
