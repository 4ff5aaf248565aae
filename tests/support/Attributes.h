#pragma once

#include "html/HtmlScanner.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using AttributeTexts = std::vector<std::pair<html::THtmlSymbol, const char*>>;

// Attributes as a page writes them: {symbol, text}, a missing text for a bare
// attribute. Each carries the number its text leads with, as the scanner reads
// "50%".
inline html::TAttributeList attributes(const AttributeTexts& list) {
    html::TAttributeList a;
    for (auto [sym, text] : list) {
        std::string t = text ? text : "";
        std::int32_t v = 0;
        if (!html::StrToInt(t.substr(0, t.find_first_not_of("+-0123456789")), v)) v = 0;
        a.Add(html::TAttribute(sym, v, t));
    }
    return a;
}

} // namespace testsupport
