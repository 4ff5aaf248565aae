#pragma once

#include "platform/Canvas.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A deterministic, font-free canvas: layout tests get the same numbers on
// every machine. For a font of point size P the height is 2P, the descent
// P div 2, and every UTF-16 code unit advances P pixels (P + 1 when bold),
// so a measurement costs nothing however long the text; a character beyond
// the Basic Multilingual Plane is two units wide. Every drawing call is
// recorded, text as UTF-8.
class TestCanvas : public Canvas {
public:
    struct Op {
        enum class Kind { Text, FillRect, FrameRect, Line, Ellipse, Polygon, Bitmap, Masked };
        Kind kind;
        Rect rect;         // text: x, baseline, x + extent, baseline; line: from/to corners
        std::string text;  // text ops only
        Colour colour = 0; // text or pen colour
        Font font;         // text ops only
        // Ellipses and polygons: none when hollow; opaque text: its background.
        std::optional<Colour> fill = std::nullopt;
        bool rightToLeft = false; // text ops: drawn as a right-to-left run
    };

    void setFont(const Font& font) override { font_ = font; }
    const Font& font() const override { return font_; }
    TextMetrics textMetrics() override;
    Size textExtent(std::u16string_view text) override;

    void drawText(int x, int baselineY, std::u16string_view text, Colour colour,
                  const Rect* clip = nullptr) override;
    void drawTextOpaque(int x, int baselineY, std::u16string_view text, Colour colour, Colour back,
                        const Rect* clip = nullptr) override;
    void fillRect(const Rect& r, Colour colour) override;
    void frameRect(const Rect& r, Colour colour) override;
    void drawLine(Point from, Point to, Colour colour, int width = 1) override;
    void drawEllipse(const Rect& box, Colour pen, const Colour* fill = nullptr) override;
    void drawPolygon(std::span<const Point> points, Colour pen,
                     const Colour* fill = nullptr) override;
    void drawBitmap(const Bitmap& bitmap, const Rect& dest) override;
    void drawMasked(const Bitmap& bitmap, const Bitmap& mask, const Rect& dest) override;
    void pushClip(const Rect& r) override { clips_.push_back(r); }
    void popClip() override {
        if (!clips_.empty()) clips_.pop_back();
    }

    bool isMonochrome() const override { return monochrome; }
    bool isPrinter() const override { return printer; }

    const std::vector<Op>& ops() const { return ops_; }
    void clearOps() { ops_.clear(); }
    // All text drawn so far, in drawing order, without separators.
    std::string drawnText() const;

    bool monochrome = false;
    bool printer = false;
    // Pixels the glyphs' ink reaches beyond ascent and descent.
    int inkOvershoot = 0;
    bool recording = true; // off for benchmarks

private:
    void record(Op op);

    Font font_;
    std::vector<Op> ops_;
    std::vector<Rect> clips_;
};

// A bitmap of one colour, for tests and for canvases that need a stand-in.
class SolidBitmap : public Bitmap {
public:
    SolidBitmap(int width, int height, Colour colour, bool monochrome = false)
        : width_(width), height_(height), colour_(colour), monochrome_(monochrome) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isMonochrome() const override { return monochrome_; }
    Colour pixel(int, int) const override { return colour_; }

private:
    int width_, height_;
    Colour colour_;
    bool monochrome_;
};

} // namespace platform
