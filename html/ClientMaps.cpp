/*
 * Builds the areas of a client-side image map from tag attributes and answers which link lies
 * under a point. AppendArea turns coordinate text into a region and stores it with its target;
 * LinkAt asks the regions in the order they were added. An area with too few numbers for its shape
 * is not stored.
 */
#include "html/ClientMaps.h"

#include "html/HtmlScanner.h"
#include "platform/TextCase.h"

#include <algorithm>

namespace html {

bool TMapArea::Contains(int X, int Y) const {
    // Regions hold whole pixels; a pixel belongs to a curved or slanted
    // region when its centre does.
    const double px = X + 0.5, py = Y + 0.5;
    switch (Shape) {
    case Rectangle:
        return Box.contains({X, Y});
    case Circle: {
        const double rx = Box.width() / 2.0, ry = Box.height() / 2.0;
        // An empty box holds nothing, and the test keeps the divisions below from dividing by
        // zero.
        if (rx <= 0 || ry <= 0) return false;
        const double dx = (px - (Box.left + rx)) / rx, dy = (py - (Box.top + ry)) / ry;
        // For coords "10,10,5" the box spans 5 to 16, with centre 10.5 and radius 5.5: pixel 15 in
        // row 10 gives 5/5.5 and is inside, pixel 16 gives 6/5.5 and is not.
        return dx * dx + dy * dy <= 1.0;
    }
    case Polygon: {
        int winding = 0;
        for (std::size_t i = 0; i < Points.size(); ++i) {
            const auto& a = Points[i];
            const auto& b = Points[(i + 1) % Points.size()];
            // The sign tells on which side of the edge the point lies; upward and downward
            // crossings count oppositely, and a nonzero sum means inside.
            const double cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
            if (a.y <= py) {
                if (b.y > py && cross > 0) ++winding;
            } else if (b.y <= py && cross < 0) {
                --winding;
            }
        }
        return winding != 0;
    }
    }
    return false;
}

namespace {

int ToInt(std::string_view s) {
    auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    std::int32_t v = 0;
    if (!StrToInt(s, v)) return 0;
    // Map coordinates are 16-bit; clamping keeps the region arithmetic exact.
    return std::clamp(v, -32768, 32767);
}

platform::Rect Normalised(int l, int t, int r, int b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

} // namespace

void TMapItem::AppendArea(const TAttributeList& Attributes) {
    constexpr std::size_t MaxNumbers = 51;
    std::string target;
    std::vector<int> n;
    TMapArea area;
    for (const auto& a : Attributes) {
        switch (a.Which) {
        case syHref:
            // HREF and NOHREF override each other, so the later one in the tag decides.
            target = a.Name.substr(0, 255);
            break;
        case syNoHref:
            target.clear();
            break;
        case syCoords: {
            n.clear();
            std::string_view rest = a.Name;
            while (n.size() < MaxNumbers) {
                auto comma = rest.find(',');
                auto piece = rest.substr(0, comma).substr(0, 15);
                // An empty piece ends the list: "10,,20" yields just 10.
                if (piece.empty()) break;
                n.push_back(ToInt(piece));
                // Without this, npos + 1 would wrap to 0 and the same piece would be read again.
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
            break;
        }
        case syShape: {
            const std::string kind = platform::asciiLower(a.Name.substr(0, 4));
            // Four letters decide, so "circle" and "circ" are the same; other words mean a
            // rectangle.
            area.Shape = kind == "circ"   ? TMapArea::Circle
                         : kind == "poly" ? TMapArea::Polygon
                                          : TMapArea::Rectangle;
            break;
        }
        default:
            break;
        }
    }
    // Done after the loop because SHAPE may follow COORDS in the tag.
    switch (area.Shape) {
    case TMapArea::Rectangle:
        if (n.size() < 4) return;
        area.Box = Normalised(n[0], n[1], n[2] + 1, n[3] + 1);
        break;
    case TMapArea::Circle:
        if (n.size() < 3) return;
        area.Box = Normalised(n[0] - n[2], n[1] - n[2], n[0] + n[2] + 1, n[1] + n[2] + 1);
        break;
    case TMapArea::Polygon:
        if (n.size() < 6) return;
        // An odd last number has no partner and is ignored.
        for (std::size_t i = 0; i + 1 < n.size(); i += 2) area.Points.push_back({n[i], n[i + 1]});
        break;
    }
    Areas.push_back({std::move(target), std::move(area)});
}

bool TMapItem::LinkAt(int X, int Y, std::string& URL) const {
    for (const auto& a : Areas) {
        if (a.Region.Contains(X, Y)) {
            URL = a.Target;
            // A NOHREF area ends the search too, hiding later areas beneath it.
            return !URL.empty();
        }
    }
    return false;
}

} // namespace html
