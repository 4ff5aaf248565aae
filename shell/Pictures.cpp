/*
 * Draws the program's pictures with QPainter at run time, so no image file is loaded. The toolbar
 * glyphs and the emblem start from a transparent canvas, while the splash is painted edge to edge.
 * One quill routine serves the emblem, the splash and the program icon: each caller gives it a box
 * and a colour, and the feather is placed by fractions of that box. No state is kept between
 * calls.
 */
#include "shell/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace shell {

namespace {

// A new QPixmap holds undefined pixels, so it is cleared before a painter opens on it; otherwise
// the parts a glyph leaves bare would show garbage.
QPixmap canvas(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A quill over a line: the emblem and the splash share it.
void drawQuill(QPainter& p, const QRectF& box, const QColor& colour) {
    // The outline runs from the nib to the box's top right corner and back to its starting point,
    // so the fill closes. In the emblem's box (8, 4, 32 by 34) the nib is at x 8 + 4.8 = 12.8 and
    // y 38 - 3.4 = 34.6, just above the line along the bottom.
    QPainterPath feather;
    feather.moveTo(box.left() + box.width() * 0.15, box.bottom() - box.height() * 0.1);
    feather.cubicTo(box.left() + box.width() * 0.3, box.top() + box.height() * 0.5,
                    box.left() + box.width() * 0.6, box.top(), box.right(), box.top());
    feather.cubicTo(box.right() - box.width() * 0.1, box.top() + box.height() * 0.45,
                    box.left() + box.width() * 0.5, box.bottom() - box.height() * 0.35,
                    box.left() + box.width() * 0.15, box.bottom() - box.height() * 0.1);
    p.setPen(QPen(colour, 1.5));
    p.setBrush(colour.lighter(160));
    p.drawPath(feather);
    p.drawLine(QPointF(box.left(), box.bottom()), QPointF(box.right(), box.bottom()));
}

} // namespace

QIcon ToolGlyph(Glyph glyph) {
    QPixmap pixmap = canvas(24, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case Glyph::Back: {
        QPainterPath arrow;
        arrow.moveTo(3, 12);
        arrow.lineTo(12, 4);
        arrow.lineTo(12, 9);
        arrow.lineTo(21, 9);
        arrow.lineTo(21, 15);
        arrow.lineTo(12, 15);
        arrow.lineTo(12, 20);
        arrow.closeSubpath();
        p.drawPath(arrow);
        break;
    }
    case Glyph::Home:
        p.drawPolyline(QPolygonF({{3, 12}, {12, 3}, {21, 12}}));
        p.drawRect(QRectF(6, 11, 12, 10));
        p.drawRect(QRectF(10.5, 15, 3, 6));
        break;
    case Glyph::Print:
        p.drawRect(QRectF(7, 3, 10, 6));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 7));
        break;
    case Glyph::Font: {
        QFont font("Times New Roman");
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, "A");
        break;
    }
    }
    return QIcon(pixmap);
}

QPixmap Emblem() {
    QPixmap pixmap = canvas(48, 44);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawQuill(p, QRectF(8, 4, 32, 34), QColor(0x20, 0x30, 0x90));
    return pixmap;
}

QPixmap SplashPicture() {
    QPixmap pixmap(498, 166);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 0, 166);
    sky.setColorAt(0, QColor(0x10, 0x20, 0x60));
    sky.setColorAt(1, QColor(0x30, 0x60, 0xB0));
    p.fillRect(pixmap.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    // Left of the loading label, which starts at x 68 and runs nearly to
    // the right edge.
    drawQuill(p, QRectF(10, 22, 48, 118), QColor(0xF0, 0xF0, 0xFF));
    return pixmap;
}

void PaintProgramIcon(QPainter& p, double size) {
    p.setRenderHint(QPainter::Antialiasing);
    const double margin = size / 16;
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0, QColor(0xF4, 0xF6, 0xFF));
    tile.setColorAt(1, QColor(0xC8, 0xD2, 0xF0));
    p.setPen(QPen(QColor(0x20, 0x30, 0x90), size / 48));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(margin, margin, size - 2 * margin, size - 2 * margin), size / 8,
                      size / 8);
    const double inset = size / 5;
    QPainter::RenderHints hints = p.renderHints();
    // drawQuill replaces the pen and brush, so these are saved along with the transform.
    p.save();
    // The emblem's quill, its strokes grown with the tile.
    p.translate(inset, inset);
    // Scaling the painter scales the quill's 1.5 pen too. At size 48 the inset is 9.6 and the
    // factors are 28.8 / 32 = 0.9 across and 28.8 / 34, about 0.85, down.
    p.scale((size - 2 * inset) / 32, (size - 2 * inset) / 34);
    drawQuill(p, QRectF(0, 0, 32, 34), QColor(0x20, 0x30, 0x90));
    p.restore();
    p.setRenderHints(hints);
}

} // namespace shell
