#include "search/PageSource.h"

#include "platform/TextCase.h"
#include "store/WebReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace search {

namespace fs = std::filesystem;

bool isPageName(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::string_view file = slash == name.npos ? name : name.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    if (dot == file.npos) return !file.empty();
    std::string ext = platform::asciiUpper(file.substr(dot, 4));
    return ext == ".HTM";
}

std::optional<std::string> FolderPages::html(const std::string& name) {
    const fs::path relative(name);
    // Names come from an index, which could be stale or made elsewhere: none
    // may lead out of the folder.
    if (relative.is_absolute() ||
        std::any_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; }))
        return std::nullopt;
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) {
        unreadable_.insert(name);
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::vector<std::string> FolderPages::names() const {
    std::vector<std::string> result;
    std::error_code error;
    fs::recursive_directory_iterator it(root_, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string file = it->path().filename().string();
        // As the compiler walks a web: folders such as .git are no part of it.
        if (it->is_directory(error) && file.starts_with('.')) {
            it.disable_recursion_pending();
            continue;
        }
        // A link that leads nowhere is a page that cannot be read, not none.
        std::error_code ignored;
        if ((it->is_regular_file(ignored) || it->is_symlink(ignored)) && isPageName(file))
            result.push_back(it->path().lexically_relative(root_).generic_string());
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<std::string> StorePages::html(const std::string& name) {
    const int index = reader_.FindEntry(name);
    if (index < 0) return std::nullopt;
    try {
        platform::MemoryStream page;
        reader_.ExpandEntry(index, page);
        return page.str();
    } catch (const platform::Exception&) {
        // A damaged page is left out of the search; showing it reports the
        // damage where it belongs.
        return std::nullopt;
    }
}

std::vector<std::string> StorePages::names() const {
    std::vector<std::string> result;
    for (const auto& entry : reader_.directory())
        if (isPageName(entry.name) && (!listed_ || listed_(entry.def)))
            result.push_back(entry.name);
    return result;
}

} // namespace search
