#pragma once

#include "html/Attributes.h"
#include "platform/Geometry.h"

#include <string>
#include <vector>

namespace html {

// One area of a client-side map.
struct TMapArea {
    enum Kind { Rectangle, Circle, Polygon };
    Kind Shape = Rectangle;
    platform::Rect Box;                  // rectangle, or the circle's bounding box
    std::vector<platform::Point> Points; // polygon
    bool Contains(int X, int Y) const;
};

// One client-side map (MAP element) with its areas in document order.
class TMapItem {
public:
    std::string MapName; // upper case
    struct Area {
        std::string Target; // empty for NOHREF
        TMapArea Region;
    };
    std::vector<Area> Areas;

    void AppendArea(const TAttributeList& Attributes);
    // The first area containing the point; true when its target is not empty.
    bool LinkAt(int X, int Y, std::string& URL) const;
};

} // namespace html
