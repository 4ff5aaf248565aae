#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>

#include <array>
#include <list>
#include <string_view>
#include <unordered_map>

class QPainter;

namespace platform {

// Windows-1252 bytes as Unicode.
QString fromWindows1252(std::string_view text);

// A canvas over a QPainter on any device: a widget, a QImage or a QPrinter.
// Fonts take pixel sizes from their point size and the device's resolution.
// Text is measured from per-font tables of the 256 byte advances, so the
// layout engine's many measurements cost no shaping, and drawn glyph by glyph
// at exactly those advances, so what is painted never drifts from the layout
// (the font engine's own fractional positions would).
class QtCanvas : public Canvas {
public:
    explicit QtCanvas(QPainter& painter);
    ~QtCanvas() override;

    void setFont(const Font& font) override;
    const Font& font() const override { return font_; }
    TextMetrics textMetrics() override;
    Size textExtent(std::string_view text) override;

    void drawText(int x, int baselineY, std::string_view text, Colour colour,
                  const Rect* clip = nullptr) override;
    void drawTextOpaque(int x, int baselineY, std::string_view text, Colour colour, Colour back,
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

    // The QFont a logical font maps to on this canvas's device.
    QFont qfont(const Font& font) const;

private:
    struct Face {
        QFont qfont;
        QRawFont raw;
        TextMetrics metrics;
        std::array<int, 256> advances{};
        std::array<quint32, 256> glyphs{};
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
    void drawRun(int x, int baselineY, std::string_view text, Colour colour, const Rect* clip);

    QPainter& painter_;
    Font font_;
    Face* face_ = nullptr;
    std::unordered_map<FontKey, Face, FontKeyHash> faces_;
    int clipDepth_ = 0;
};

} // namespace platform
