#include "web/ServerMap.h"

#include "html/ClientMaps.h"
#include "platform/TextCase.h"
#include "store/WebDirectory.h"

#include <charconv>
#include <cmath>

namespace web {

namespace {

// Fields are separated by single spaces: two in a row make an empty field.
class FieldReader {
public:
    explicit FieldReader(std::string_view line) : rest_(line) {}
    std::string_view next() {
        const auto space = rest_.find(' ');
        std::string_view field = rest_.substr(0, space);
        rest_ = space == std::string_view::npos ? std::string_view() : rest_.substr(space + 1);
        return field;
    }
    std::string_view peek() const { return rest_.substr(0, rest_.find(' ')); }

private:
    std::string_view rest_;
};

std::string_view trimControls(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return s;
}

bool parseInt(std::string_view text, int& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

int toInt(std::string_view text) {
    int value = 0;
    if (!parseInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

platform::Point pointField(std::string_view field, bool cern) {
    field = trimControls(field);
    const auto comma = field.find(',');
    std::string_view x = field.substr(0, comma);
    std::string_view y =
        comma == std::string_view::npos ? std::string_view() : field.substr(comma + 1);
    if (cern) {
        if (!x.empty()) x.remove_prefix(1);
        if (!y.empty()) y.remove_suffix(1);
    }
    return {toInt(x), toInt(y)};
}

bool startsVertex(std::string_view field) {
    return !trimControls(field).empty() &&
           (field.front() == '(' || (field.front() >= '0' && field.front() <= '9'));
}

// A region line's area and target; false for lines without a region.
bool readRegion(std::string_view line, std::string& defaultTarget, html::TMapArea& area,
                std::string& target) {
    FieldReader fields(line);
    const std::string keyword = platform::asciiUpper(fields.next());
    if (keyword == "DEFAULT") {
        defaultTarget = fields.next();
        return false;
    }
    if (keyword != "RECT" && keyword != "CIRCLE" && keyword != "POLY") return false;
    const std::string_view first = fields.next();
    const bool cern = !first.empty() && first.front() == '(';
    if (!cern) target = first;
    auto nextPoint = [&, used = !cern]() mutable {
        if (!used) {
            used = true;
            return pointField(first, cern);
        }
        return pointField(fields.next(), cern);
    };
    if (keyword == "RECT") {
        const platform::Point a = nextPoint(), b = nextPoint();
        area.Shape = html::TMapArea::Rectangle;
        area.Box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    } else if (keyword == "CIRCLE") {
        const platform::Point c = nextPoint();
        int r;
        if (cern) {
            r = toInt(fields.next());
        } else {
            const platform::Point e = nextPoint();
            r = static_cast<int>(std::nearbyint(
                std::hypot(double(std::abs(e.x - c.x)), double(std::abs(e.y - c.y)))));
        }
        area.Shape = html::TMapArea::Circle;
        area.Box = {c.x - r, c.y - r, c.x + r, c.y + r};
    } else {
        area.Shape = html::TMapArea::Polygon;
        area.Points.clear();
        if (cern) area.Points.push_back(nextPoint());
        // Polygons keep every vertex: a fixed cap would drop the closing ones.
        while (startsVertex(fields.peek())) area.Points.push_back(pointField(fields.next(), cern));
    }
    if (cern) target = fields.next();
    return true;
}

int leadingNumber(std::string_view text) {
    int value = 0;
    return parseInt(text.substr(0, 8), value) ? value : 0;
}

} // namespace

MapLink SplitMapLink(std::string_view link) {
    const auto q = link.find('?');
    MapLink result{std::string(link.substr(0, q))};
    if (q == std::string_view::npos) return result;
    const std::string_view coords = link.substr(q + 1, 10);
    const auto comma = coords.find(',');
    if (comma == std::string_view::npos) {
        result.y = leadingNumber(coords);
    } else {
        result.x = leadingNumber(coords.substr(0, comma));
        result.y = leadingNumber(coords.substr(comma + 1));
    }
    return result;
}

std::vector<std::string> MapFileLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

std::string MapFileTarget(const std::vector<std::string>& lines, int x, int y) {
    std::string defaultTarget, target;
    bool matched = false;
    for (const std::string& line : lines) {
        html::TMapArea area;
        std::string lineTarget;
        if (readRegion(line, defaultTarget, area, lineTarget) && area.Contains(x, y)) {
            target = std::move(lineTarget);
            matched = true;
            break;
        }
    }
    if (!matched) target = defaultTarget;
    if (target.size() >= 5 && platform::asciiUpper(target.substr(target.size() - 5)) == ".HTML")
        target.pop_back();
    return target;
}

std::optional<std::string> MapLineTarget(std::string_view line) {
    std::string defaultTarget, target;
    html::TMapArea area;
    if (readRegion(line, defaultTarget, area, target)) return target;
    const std::string keyword = platform::asciiUpper(FieldReader(line).next());
    if (keyword == "DEFAULT") return defaultTarget;
    return std::nullopt;
}

} // namespace web
