#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>

#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

class QPainter;

namespace platform {

// A canvas over a QPainter on any device: a widget, a QImage or a QPrinter.
// Fonts take pixel sizes from their point size and the device's resolution.
// Text in scripts that need no shaping (Latin, Greek, Cyrillic and the
// common punctuation and symbols) is measured from per-font tables of
// advances, so the layout engine's many measurements cost no shaping, and
// drawn glyph by glyph at exactly those advances, so what is painted never
// drifts from the layout (the font engine's own fractional positions
// would). Any other run goes to Qt as it is, which shapes and orders it
// (Arabic, Indic scripts, CJK, combining marks).
class QtCanvas : public Canvas {
public:
    explicit QtCanvas(QPainter& painter);
    ~QtCanvas() override;

    void setFont(const Font& font) override;
    const Font& font() const override { return font_; }
    TextMetrics textMetrics() override;
    Size textExtent(std::u16string_view text) override;
    std::size_t fittingCount(std::u16string_view text, int width) override;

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
    void pushClip(const Rect& r) override;
    void popClip() override;

    bool isMonochrome() const override;
    bool isPrinter() const override;
    int pixelsPerInch() const override;
    BidiClass bidiClass(char32_t c) const override;

    // The QFont a logical font maps to on this canvas's device.
    QFont qfont(const Font& font) const;

private:
    // Advances and glyphs of the characters that need no shaping, filled
    // as they are met (-1 and ~0: not yet looked up): asking the font engine
    // for an advance loads the glyph, and a page meets only some of them in
    // each of its faces.
    struct Face {
        QFont qfont;
        QRawFont raw;
        TextMetrics metrics;
        std::vector<int> advances;
        std::vector<quint32> glyphs;
    };
    struct FontKey {
        std::string name;
        int pointSize;
        int style;
        bool operator==(const FontKey&) const = default;
    };
    struct FontKeyHash {
        std::size_t operator()(const FontKey& k) const;
    };

    Face& face();
    void inkExtent(Face& f, const QFontMetrics& fm);
    int advance(Face& f, int index, char16_t u);
    quint32 glyph(Face& f, int index, char16_t u);
    void drawRun(int x, int baselineY, std::u16string_view text, Colour colour, const Rect* clip);

    QPainter& painter_;
    Font font_;
    Face* face_ = nullptr;
    std::unordered_map<FontKey, Face, FontKeyHash> faces_;
    int clipDepth_ = 0;
};

} // namespace platform
