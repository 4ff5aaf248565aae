#pragma once

#include "platform/Stream.h"

#include <string>
#include <string_view>

namespace search {

// The words of a page as a reader sees them, in UTF-8: markup and comments
// gone, entities decoded, block boundaries as blanks.
struct PageText {
    std::string title;
    std::string body;     // headings included
    std::string headings; // the text of H1 to H6, which ranks above the rest
};

// Reads a page the way the viewer's scanner does; a page that ends inside a
// comment keeps the text before it.
PageText extractPageText(std::string_view html);
PageText extractPageText(platform::Stream& html);

} // namespace search
