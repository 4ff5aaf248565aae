/*
 * Finds the regular file a name stands for and returns its canonical path; a lookup that fails at
 * some step yields an empty string.
 */
#include "web/ShortPathName.h"

#include "platform/LocalPath.h"
#include "platform/TextCase.h"
#include "store/WebDirectory.h"

#include <algorithm>
#include <filesystem>

namespace web {

namespace fs = std::filesystem;

namespace {

std::string canonical(const std::string& name, platform::LocalNames& names) {
    if (name.empty()) return {};
    const fs::path found = names.path(name);
    std::error_code ec;
    // The error_code overloads keep a missing file from throwing, and a directory is turned down
    // here.
    if (!fs::is_regular_file(found, ec)) return {};
    const fs::path full = fs::canonical(found, ec);
    return ec ? std::string() : full.string();
}

} // namespace

std::string LinuxSeparators(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

std::string ShortPathName(const std::string& name, platform::LocalNames& names) {
    std::string result = canonical(name, names);
    // "A.HTM" is tried again as "A.HTMl", which the match without regard to case can find as
    // "a.html".
    if (result.empty() && name.size() >= 4 &&
        platform::asciiUpper(name.substr(name.size() - 4)) == ".HTM")
        result = canonical(name + "l", names);
    return result;
}

std::string ShortPathName(const std::string& name) {
    platform::LocalNames names;
    return ShortPathName(name, names);
}

} // namespace web
