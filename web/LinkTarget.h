#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace web {

// What a clicked link asks for.
struct LinkAction {
    enum Kind {
        None,     // nothing to do here: the viewer may follow the link itself
        Exit,     // "#QPEXIT" in a clean-screen web: close the program
        Browser,  // an Internet address for the web browser
        Page,     // a page of the web or of the disk (may be an anchor)
        Document, // another file, opened by the desktop or run with Params
    };
    Kind kind = None;
    std::string name;   // the page or file (DOS separators)
    std::string params; // a program's parameters, as written
};

// Turns a server-side map link ("map.map?x,y") into the map's target.
using MapResolver = std::function<std::string(const std::string& link)>;

// Classifies a link as the main window handles clicks: the exit of clean
// screen webs, Internet prefixes, image maps, then pages and documents.
LinkAction ClassifyLink(std::string_view src, bool cleanScreen, const MapResolver& mapTarget);

// A space after the first "." starts the parameters of a program:
// "setup.exe /q" runs setup.exe with "/q".
struct NameAndParams {
    std::string name;
    std::string params;
};
NameAndParams SplitProgramParams(std::string_view name);

// The extension from the last "." of the file name, upper-cased and cut to
// five characters ("" when there is none).
std::string LinkExtension(std::string_view name);

// True for the addresses handed to the browser (HTTP..., MAILTO..., FTP...).
bool IsInternetAddress(std::string_view src);

} // namespace web
