/*
 * Sorts a clicked link into an action by tests in a fixed order, where the first match decides:
 * the exit link, Internet prefixes, image maps, then page or document by extension. Program
 * parameters are cut off before the path conversion, and a map's target goes through the same cut
 * and conversion again, so both routes reach the page test in one form.
 */
#include "web/LinkTarget.h"

#include "html/ImageCache.h"
#include "platform/TextCase.h"
#include "store/WebDirectory.h"

namespace web {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool IsInternetAddress(std::string_view src) {
    const std::string upper = platform::asciiUpper(src.substr(0, 6));
    return startsWith(upper, "HTTP") || startsWith(upper, "MAILTO") || startsWith(upper, "FTP");
}

NameAndParams SplitProgramParams(std::string_view name) {
    const auto dot = name.find('.');
    const std::size_t from = dot == std::string_view::npos ? 0 : dot;
    const std::string_view tail = name.substr(from);
    const auto space = tail.find(' ');
    // For "setup.exe /q" the tail is ".exe /q", and its space at 4 puts the cut at 5 + 4 = 9.
    // Spaces before the dot stay in the name, and an anchor such as "#my part" stays whole.
    if (space == std::string_view::npos || startsWith(tail, "#")) return {std::string(name), {}};
    return {std::string(name.substr(0, from + space)), std::string(tail.substr(space + 1))};
}

std::string LinkExtension(std::string_view name) {
    const auto dot = name.find_last_of('.');
    const auto sep = name.find_last_of("\\:");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
    return platform::asciiUpper(name.substr(dot, 5));
}

LinkAction ClassifyLink(std::string_view src, bool cleanScreen, const MapResolver& mapTarget) {
    if (cleanScreen && startsWith(src, "#QPEXIT")) return {LinkAction::Exit, std::string(src), {}};
    if (IsInternetAddress(src)) return {LinkAction::Browser, std::string(src), {}};
    // Parameters are split off before the name becomes a DOS path, so that
    // "setup.exe /q" keeps its "/q".
    NameAndParams call = SplitProgramParams(src);
    call.name = html::WebToDosPath(std::move(call.name));
    // Map files name their targets in either separator; pages are looked up
    // in the DOS form like every other link.
    if (call.name.find('?') != std::string::npos) {
        // A missing resolver counts as an empty target.
        const std::string target = mapTarget ? mapTarget(call.name) : std::string();
        call = SplitProgramParams(target);
        call.name = html::WebToDosPath(std::move(call.name));
    }
    if (call.name.empty()) return {};
    const std::string ext = LinkExtension(call.name);
    // A "#" makes the link a page whatever its extension.
    if (ext == ".HTM" || ext.empty() || call.name.find('#') != std::string::npos)
        return {LinkAction::Page, std::move(call.name), {}};
    return {LinkAction::Document, std::move(call.name), std::move(call.params)};
}

} // namespace web
