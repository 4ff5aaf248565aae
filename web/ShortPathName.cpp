#include "web/ShortPathName.h"

#include "platform/TextCase.h"
#include "store/WebDirectory.h"

#include <algorithm>
#include <filesystem>

namespace web {

namespace fs = std::filesystem;

namespace {

// The existing path for `path`, each missing component looked up without
// regard to case; empty when a component has no match.
fs::path existingPath(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    fs::path result = path.root_path();
    for (const fs::path& part : path.relative_path()) {
        fs::path next = result / part;
        if (!fs::exists(next, ec)) {
            const fs::path dir = result.empty() ? fs::path(".") : result;
            const std::string want = platform::asciiUpper(part.string());
            bool found = false;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (platform::asciiUpper(it->path().filename().string()) == want) {
                    next = result / it->path().filename();
                    found = true;
                    break;
                }
            }
            if (!found) return {};
        }
        result = std::move(next);
    }
    return result;
}

std::string canonical(const std::string& name) {
    if (name.empty()) return {};
    const fs::path found = existingPath(fs::path(LinuxSeparators(name)));
    std::error_code ec;
    if (found.empty() || !fs::is_regular_file(found, ec)) return {};
    const fs::path full = fs::canonical(found, ec);
    return ec ? std::string() : full.string();
}

} // namespace

std::string LinuxSeparators(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string ShortPathName(const std::string& name) {
    std::string result = canonical(name);
    if (result.empty() && name.size() >= 4 &&
        platform::asciiUpper(name.substr(name.size() - 4)) == ".HTM")
        result = canonical(name + "l");
    return result;
}

} // namespace web
