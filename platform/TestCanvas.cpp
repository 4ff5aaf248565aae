/*
 * Measures text by arithmetic on the font's point size and turns drawing calls into Op records.
 * The drawing methods reduce their arguments to one Op and pass it to record(), which appends it
 * to ops_ while recording is on. Clip rectangles, line widths and bitmap contents are not kept in
 * the records.
 */
#include "platform/TestCanvas.h"

#include "platform/Unicode.h"

namespace platform {

TextMetrics TestCanvas::textMetrics() {
    int p = font_.pointSize;
    TextMetrics m;
    m.height = 2 * p;
    // Rounded down, with the ascent taking the rest: 9 points give height 18, descent 4 and ascent
    // 14.
    m.descent = p / 2;
    m.ascent = m.height - m.descent;
    m.averageCharWidth = font_.bold ? p + 1 : p;
    m.inkAscent = m.ascent + inkOvershoot;
    m.inkDescent = m.descent + inkOvershoot;
    return m;
}

Size TestCanvas::textExtent(std::u16string_view text) {
    const int advance = font_.bold ? font_.pointSize + 1 : font_.pointSize;
    return {static_cast<int>(text.size()) * advance, 2 * font_.pointSize};
}

void TestCanvas::record(Op op) {
    if (recording) ops_.push_back(std::move(op));
}

void TestCanvas::drawText(int x, int baselineY, std::u16string_view text, Colour colour,
                          const Rect*) {
    // Three code units at 9 points, not bold, drawn from x = 10 give a rectangle from 10 to 37.
    int w = textExtent(text).cx;
    Op op{Op::Kind::Text, {x, baselineY, x + w, baselineY}, utf8FromUtf16(text), colour, font_};
    op.rightToLeft = rightToLeft();
    record(std::move(op));
}

void TestCanvas::drawTextOpaque(int x, int baselineY, std::u16string_view text, Colour colour,
                                Colour back, const Rect* clip) {
    drawText(x, baselineY, text, colour, clip);
    // drawText has just appended the record this completes. With recording off nothing was
    // appended, and ops_ may be empty.
    if (recording) ops_.back().fill = back;
}

void TestCanvas::fillRect(const Rect& r, Colour colour) {
    record({Op::Kind::FillRect, r, {}, colour, {}});
}

void TestCanvas::frameRect(const Rect& r, Colour colour) {
    record({Op::Kind::FrameRect, r, {}, colour, {}});
}

void TestCanvas::drawLine(Point from, Point to, Colour colour, int) {
    // The ends keep their order, so right may be less than left.
    record({Op::Kind::Line, {from.x, from.y, to.x, to.y}, {}, colour, {}});
}

void TestCanvas::drawEllipse(const Rect& box, Colour pen, const Colour* fill) {
    record({Op::Kind::Ellipse, box, {}, pen, {}, fill ? std::optional(*fill) : std::nullopt});
}

void TestCanvas::drawPolygon(std::span<const Point> points, Colour pen, const Colour* fill) {
    Rect box{};
    // Starting from the first point keeps the origin out of the box: (5,5) and (9,7) give 5, 5, 9,
    // 7. The right and bottom edges are the largest coordinates themselves, not one beyond.
    if (!points.empty()) box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (Point p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    record({Op::Kind::Polygon, box, {}, pen, {}, fill ? std::optional(*fill) : std::nullopt});
}

void TestCanvas::drawBitmap(const Bitmap&, const Rect& dest) {
    record({Op::Kind::Bitmap, dest, {}, 0, {}});
}

void TestCanvas::drawMasked(const Bitmap&, const Bitmap&, const Rect& dest) {
    record({Op::Kind::Masked, dest, {}, 0, {}});
}

std::string TestCanvas::drawnText() const {
    std::string s;
    for (const Op& op : ops_)
        if (op.kind == Op::Kind::Text) s += op.text;
    return s;
}

} // namespace platform
