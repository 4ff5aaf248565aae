#pragma once

#include "platform/Bidi.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/Geometry.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// A logical font as the document asks for it.
struct Font {
    std::string name;
    int pointSize = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    Colour colour = 0;

    bool operator==(const Font&) const = default;
};

struct TextMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int overhang = 0;
    int averageCharWidth = 0;
    // How far the font's glyphs (and its underline) may paint above and
    // below the baseline: at least ascent and descent, more where accents,
    // descenders or smoothing reach beyond them.
    int inkAscent = 0;
    int inkDescent = 0;
};

// Everything the layout engine measures or paints goes through a Canvas; it
// never sees the painting system behind it. Text is UTF-16, as the model
// holds it.
// Coordinates are device pixels of the surface (screen, image or printer).
class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setFont(const Font& font) = 0;
    virtual const Font& font() const = 0;
    virtual TextMetrics textMetrics() = 0;
    virtual Size textExtent(std::u16string_view text) = 0;
    // The longest start of text whose extent is at most width: its length.
    // This one bisects with textExtent; a canvas that measures character by
    // character answers in one pass.
    virtual std::size_t fittingCount(std::u16string_view text, int width) {
        std::size_t lo = 0, hi = 1;
        // Galloping first, so the cost follows the answer, not the text.
        while (hi <= text.size() && textExtent(text.substr(0, hi)).cx <= width) {
            lo = hi;
            hi *= 2;
        }
        hi = std::min(hi, text.size() + 1);
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (textExtent(text.substr(0, mid)).cx <= width ? lo : hi) = mid;
        }
        return lo;
    }

    // Text whose baseline is at y. Opaque text fills its cell with back
    // colour first. With a clip rectangle nothing outside it is painted.
    virtual void drawText(int x, int baselineY, std::u16string_view text, Colour colour,
                          const Rect* clip = nullptr) = 0;
    virtual void drawTextOpaque(int x, int baselineY, std::u16string_view text, Colour colour,
                                Colour back, const Rect* clip = nullptr) = 0;

    virtual void fillRect(const Rect& r, Colour colour) = 0;
    virtual void frameRect(const Rect& r, Colour colour) = 0;
    virtual void drawLine(Point from, Point to, Colour colour, int width = 1) = 0;
    // A null fill leaves the inside untouched.
    virtual void drawEllipse(const Rect& box, Colour pen, const Colour* fill = nullptr) = 0;
    virtual void drawPolygon(std::span<const Point> points, Colour pen,
                             const Colour* fill = nullptr) = 0;

    // The whole bitmap stretched to the destination rectangle.
    virtual void drawBitmap(const Bitmap& bitmap, const Rect& dest) = 0;
    // As drawBitmap, but the mask's white pixels leave the surface unchanged.
    virtual void drawMasked(const Bitmap& bitmap, const Bitmap& mask, const Rect& dest) = 0;

    // Clipping for everything painted until the matching pop.
    virtual void pushClip(const Rect& r) = 0;
    virtual void popClip() = 0;

    // Palettes need no work on true-colour surfaces; kept so callers can
    // follow the drawing protocol unchanged.
    virtual void selectPalette(bool /*background*/) {}
    virtual void restorePalette() {}

    // A monochrome surface (some printers) draws no transparent images.
    virtual bool isMonochrome() const { return false; }
    virtual bool isPrinter() const { return false; }
    // Logical pixels per inch of the surface, used to scale printed pages.
    virtual int pixelsPerInch() const { return 96; }

    // The bidirectional type of a character, for putting a line in order.
    virtual BidiClass bidiClass(char32_t c) const { return coarseBidiClass(c); }
    // Text drawn from now on is one right-to-left run: its characters stand
    // from right to left between x and x plus its extent.
    void setRightToLeft(bool on) { rightToLeft_ = on; }
    bool rightToLeft() const { return rightToLeft_; }

private:
    bool rightToLeft_ = false;
};

} // namespace platform
