#pragma once

#include "platform/Exception.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// A number in a map file that is no integer.
class EConvertError : public platform::Exception {
public:
    using Exception::Exception;
};

// "map.map?x,y" taken apart: X is 0 and Y the whole number without a comma;
// parts that are no number count as 0.
struct MapLink {
    std::string mapName;
    int x = 0;
    int y = 0;
};
MapLink SplitMapLink(std::string_view link);

// The lines of a map file, whatever its line ends.
std::vector<std::string> MapFileLines(std::string_view text);

// The target of the first region (RECT, CIRCLE, POLY in NCSA or CERN order)
// that holds the point, else of the last DEFAULT read, else "". A target
// ending in ".HTML" loses its last letter. Bad coordinates raise
// EConvertError.
std::string MapFileTarget(const std::vector<std::string>& lines, int x, int y);

// The target one line names (a region's or a DEFAULT's, as written), or
// nothing for lines the look-up ignores. Bad coordinates raise EConvertError.
std::optional<std::string> MapLineTarget(std::string_view line);

} // namespace web
