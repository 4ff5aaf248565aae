/*
 * Draws text, shapes and bitmaps through a borrowed QPainter. Text calls go through face(), which
 * builds a font's metrics once and keeps them with tables of advances and glyphs that fill as
 * characters are met. Characters with a place in those tables are measured and drawn one by one;
 * text with any other character is handed to Qt in pieces, cut the same way for measuring and for
 * drawing. Drawing calls that change the painter's state save and restore it, and clips nest on
 * the same stack, so pushClip() and popClip() must pair up around them.
 */
#include "platform/QtCanvas.h"

#include "platform/QtImage.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

namespace platform {

namespace {

// QColor gets three plain channels, so system colours are resolved first: -16 becomes index 15,
// which is (192, 192, 192).
QColor qcolour(Colour c) {
    const Colour v = resolveColour(c);
    return QColor(red(v), green(v), blue(v));
}

// Built from width and height because QRect's own right and bottom are inclusive, while those of
// Rect lie outside.
QRect qrect(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

// The place of a character in a face's tables, or -1 when it may need
// shaping: combining marks, format controls, surrogates and every script
// beyond Cyrillic, apart from the punctuation and symbols of 0x2000 to 0x22FF.
constexpr int SimpleTableSize = 0x530 + 0x300;
inline int simpleIndex(char16_t u) {
    if (u < 0x300) return u;
    if (u < 0x370 || (u >= 0x483 && u <= 0x489)) return -1;
    if (u < 0x530) return u;
    if (u < 0x2000 || u >= 0x2300) return -1;
    // Zero-width characters, line and paragraph separators and direction controls fall in these
    // ranges, so they go to Qt's shaping instead of the tables.
    if ((u >= 0x200B && u <= 0x200F) || (u >= 0x2028 && u <= 0x202F) ||
        (u >= 0x2060 && u <= 0x206F))
        return -1;
    // The symbols follow directly after the 0x530 low slots: 0x2014 gets 0x544, and 0x22FF gets
    // 0x82F, the last slot of the table.
    return 0x530 + (u - 0x2000);
}

bool isControl(char16_t u) {
    return u < 32 || (u >= 0x7F && u < 0xA0);
}

// The string refers to the caller's characters without copying them, so it must not outlive the
// text behind the view.
QString qstring(std::u16string_view text) {
    return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                                static_cast<qsizetype>(text.size()));
}

bool allSimple(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t u) { return simpleIndex(u) >= 0; });
}

// The writing system whose fonts can show a script; Any for scripts every
// font shares (Common, Inherited) and those Qt keeps no list for.
QFontDatabase::WritingSystem writingSystemOf(QChar::Script script) {
    using W = QFontDatabase;
    switch (script) {
    case QChar::Script_Armenian:
        return W::Armenian;
    case QChar::Script_Hebrew:
        return W::Hebrew;
    case QChar::Script_Arabic:
        return W::Arabic;
    case QChar::Script_Syriac:
        return W::Syriac;
    case QChar::Script_Thaana:
        return W::Thaana;
    case QChar::Script_Devanagari:
        return W::Devanagari;
    case QChar::Script_Bengali:
        return W::Bengali;
    case QChar::Script_Gurmukhi:
        return W::Gurmukhi;
    case QChar::Script_Gujarati:
        return W::Gujarati;
    case QChar::Script_Oriya:
        return W::Oriya;
    case QChar::Script_Tamil:
        return W::Tamil;
    case QChar::Script_Telugu:
        return W::Telugu;
    case QChar::Script_Kannada:
        return W::Kannada;
    case QChar::Script_Malayalam:
        return W::Malayalam;
    case QChar::Script_Sinhala:
        return W::Sinhala;
    case QChar::Script_Thai:
        return W::Thai;
    case QChar::Script_Lao:
        return W::Lao;
    case QChar::Script_Tibetan:
        return W::Tibetan;
    case QChar::Script_Myanmar:
        return W::Myanmar;
    case QChar::Script_Georgian:
        return W::Georgian;
    case QChar::Script_Khmer:
        return W::Khmer;
    case QChar::Script_Han:
        return W::SimplifiedChinese;
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return W::Japanese;
    case QChar::Script_Hangul:
        return W::Korean;
    case QChar::Script_Ogham:
        return W::Ogham;
    case QChar::Script_Runic:
        return W::Runic;
    case QChar::Script_Nko:
        return W::Nko;
    default:
        return W::Any;
    }
}

// Some installed font shows the script. Asked once per script: the answer
// holds while the program runs.
bool scriptHasFont(QChar::Script script) {
    // 1 means some font shows the script, -1 that none does. Two threads asking at the same time
    // both query the font database and store their answer, so no lock is needed.
    static std::array<std::atomic<std::int8_t>, QChar::ScriptCount> known{}; // 0 not yet asked
    if (script < 0 || script >= QChar::ScriptCount) return true;
    std::atomic<std::int8_t>& k = known[static_cast<std::size_t>(script)];
    if (k == 0) {
        const QFontDatabase::WritingSystem ws = writingSystemOf(script);
        // Any means there is no list to consult, so such a script counts as shown.
        bool has = ws == QFontDatabase::Any || !QFontDatabase::families(ws).isEmpty();
        // The Han characters of Japanese and Korean fonts show Chinese too.
        if (!has && ws == QFontDatabase::SimplifiedChinese)
            for (auto other : {QFontDatabase::TraditionalChinese, QFontDatabase::Japanese,
                               QFontDatabase::Korean})
                has = has || !QFontDatabase::families(other).isEmpty();
        k = has ? 1 : -1;
    }
    return k > 0;
}

// Calls f on the pieces of text that alternate between characters some font
// shows and characters of a script no installed font has. Qt gives the
// blanks, quotes and punctuation next to such a script that script, and
// draws the whole run as boxes; cut apart, only what no font has is boxed.
// Marks go with what precedes them, the characters all scripts share with
// the fonts that show them. A text without such a script is one piece.
template <class F> void forEachFontPiece(std::u16string_view text, F&& f) {
    // For "ab", two letters of a script without a font, then " c", f gets "ab" as shown, the two
    // letters as not shown and " c" as shown, since the blank is Common. An empty text still gives
    // one call, with an empty piece.
    std::size_t start = 0;
    bool shown = true;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = text[i];
        std::size_t n = 1;
        // A surrogate pair is looked up as one character and stepped over whole, so a cut never
        // falls between its halves.
        if (QChar::isHighSurrogate(text[i]) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1])) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Inherited) {
            const bool has = script == QChar::Script_Common || scriptHasFont(script);
            // With nothing collected yet there is no piece to hand out: a text that opens with an
            // unshown script only switches the flag.
            if (has != shown && i > start) {
                f(text.substr(start, i - start), shown);
                start = i;
            }
            shown = has;
        }
        i += n;
    }
    f(text.substr(start), shown);
}

} // namespace

// The style takes the low four bits and the point size starts at bit 8, so the two do not overlap
// before the name's hash is mixed in.
std::size_t QtCanvas::FontKeyHash::operator()(const FontKey& k) const {
    return std::hash<std::string>()(k.name) ^ (static_cast<std::size_t>(k.pointSize) << 8) ^
           static_cast<std::size_t>(k.style);
}

// Only the font is noted here; its face is built when text is first measured or drawn.
QtCanvas::QtCanvas(QPainter& painter) : painter_(painter) {
    setFont(Font{});
}

// Undoes clips still pushed, so the painter goes back to its owner without this canvas's saved
// states on its stack.
QtCanvas::~QtCanvas() {
    while (clipDepth_ > 0) popClip();
}

QFont QtCanvas::qfont(const Font& font) const {
    QFont f(QString::fromUtf8(font.name.data(), static_cast<qsizetype>(font.name.size())));
    const int dpi = pixelsPerInch();
    // Points become pixels of the device: 10 points at 96 dpi give 960 / 72, rounded to 13. The
    // lower bound of 1 is there because Qt refuses a pixel size of zero or less.
    f.setPixelSize(std::max(1, mulDiv(font.pointSize, dpi, 72)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    // Kerning would make a character's width depend on its neighbour, while textExtent adds up
    // widths kept per character and drawRun places glyphs by them.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferDefault);
    return f;
}

// The face is dropped only when one of the fields qfont() reads has changed. Dropping it clears
// just the pointer: the built face stays in faces_, and face() finds it again if the font comes
// back.
void QtCanvas::setFont(const Font& font) {
    if (face_ && font == font_) return;
    const bool sameFace = face_ && font.name == font_.name && font.pointSize == font_.pointSize &&
                          font.bold == font_.bold && font.italic == font_.italic &&
                          font.underline == font_.underline && font.strikeOut == font_.strikeOut;
    font_ = font;
    if (!sameFace) face_ = nullptr;
}

// Returns the face of the current font, building it on first use. face_ is a shortcut into faces_,
// valid until setFont clears it, so an entry must stay in place as long as face_ points at it.
QtCanvas::Face& QtCanvas::face() {
    if (face_) return *face_;
    // The style packs four flags into bits: bold 1, italic 2, underline 4, strike-out 8, so bold
    // and underlined is 5.
    FontKey key{font_.name, font_.pointSize,
                font_.bold | font_.italic << 1 | font_.underline << 2 | font_.strikeOut << 3};
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        Face f;
        f.qfont = qfont(font_);
        // Measured for the painter's device, as the pixel size was chosen for its resolution.
        const QFontMetrics fm(f.qfont, painter_.device());
        f.metrics.ascent = fm.ascent();
        f.metrics.descent = fm.descent();
        f.metrics.height = fm.ascent() + fm.descent();
        f.metrics.externalLeading = std::max(0, fm.leading());
        f.metrics.overhang = 0;
        f.metrics.averageCharWidth = fm.averageCharWidth();
        f.raw = QRawFont::fromFont(f.qfont);
        // Reads qfont, raw, ascent and descent, so it has to come after they are set.
        inkExtent(f, fm);
        // -1 and all bits set mean "not asked yet"; advance() and glyph() fill the slots one at a
        // time.
        f.advances.assign(SimpleTableSize, -1);
        f.glyphs.assign(SimpleTableSize, ~quint32{0});
        it = faces_.emplace(std::move(key), std::move(f)).first;
    }
    face_ = &it->second;
    return *face_;
}

void QtCanvas::inkExtent(Face& f, const QFontMetrics& fm) {
    // The face's bounding box over all its glyphs (the "head" table), a
    // pixel more for smoothing, and the underline.
    int above = f.metrics.ascent, below = f.metrics.descent;
    const QByteArray head = f.raw.isValid() ? f.raw.fontTable("head") : QByteArray();
    // A face without a full "head" table keeps its ascent and descent as the ink extent.
    if (head.size() >= 54) {
        const auto* d = reinterpret_cast<const uchar*>(head.constData());
        const int unitsPerEm = qFromBigEndian<quint16>(d + 18);
        const int yMin = qFromBigEndian<qint16>(d + 38), yMax = qFromBigEndian<qint16>(d + 42);
        if (unitsPerEm > 0) {
            // Font units become pixels, with y counted upwards from the baseline. At 16 pixels and
            // 2048 units per em, a yMax of 2100 is 16.4, rounded up to 17, plus 1 makes 18; a yMin
            // of -600 reaches 4.7 below, which becomes 6.
            const double scale = f.raw.pixelSize() / unitsPerEm;
            above = std::max(above, static_cast<int>(std::ceil(yMax * scale)) + 1);
            below = std::max(below, static_cast<int>(std::ceil(-yMin * scale)) + 1);
        }
    }
    if (f.qfont.underline()) below = std::max(below, fm.underlinePos() + fm.lineWidth() + 1);
    f.metrics.inkAscent = above;
    f.metrics.inkDescent = below;
}

TextMetrics QtCanvas::textMetrics() {
    return face().metrics;
}

// The index must be simpleIndex(u) and not negative, since it is used as a table position
// unchecked.
int QtCanvas::advance(Face& f, int index, char16_t u) {
    int& a = f.advances[static_cast<std::size_t>(index)];
    if (a < 0) a = QFontMetrics(f.qfont, painter_.device()).horizontalAdvance(QChar(u));
    return a;
}

// Glyph 0 means the face lacks the character. That answer is kept too, so a missing character is
// looked up only once per face.
quint32 QtCanvas::glyph(Face& f, int index, char16_t u) {
    quint32& g = f.glyphs[static_cast<std::size_t>(index)];
    if (g == ~quint32{0}) {
        const QList<quint32> found = f.raw.glyphIndexesForString(QString(QChar(u)));
        g = found.isEmpty() ? 0 : found[0];
    }
    return g;
}

// Adds up stored advances until a character may need shaping; then the sum so far is dropped and
// the whole text is measured by Qt. The height is that of the face, whatever the text, so an empty
// text has width 0 but a full height.
Size QtCanvas::textExtent(std::u16string_view text) {
    Face& f = face();
    int w = 0;
    for (char16_t u : text) {
        const int index = simpleIndex(u);
        if (index < 0) {
            const QFontMetrics fm(f.qfont, painter_.device());
            int shaped = 0;
            // Cut into the same pieces as drawRun makes, so that the measured width agrees with
            // what is drawn.
            forEachFontPiece(text, [&](std::u16string_view piece, bool) {
                shaped += fm.horizontalAdvance(qstring(piece));
            });
            return {shaped, f.metrics.height};
        }
        const int a = f.advances[static_cast<std::size_t>(index)];
        w += a >= 0 ? a : advance(f, index, u);
    }
    return {w, f.metrics.height};
}

// Counts the leading characters that fit in the width. With advances of 7 each, a width of 20
// holds two (14, as 21 is too much) and a width of 21 holds three. It gives 0 when even the first
// is too wide.
std::size_t QtCanvas::fittingCount(std::u16string_view text, int width) {
    Face& f = face();
    int w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        const int index = simpleIndex(u);
        // Text that is shaped is measured whole, as textExtent does.
        if (index < 0) return Canvas::fittingCount(text, width);
        int a = f.advances[static_cast<std::size_t>(index)];
        if (a < 0) a = advance(f, index, u);
        if (w + a > width) return i;
        w += a;
    }
    return text.size();
}

// Draws one run by one of two ways: through Qt's text drawing when shaping, a right-to-left
// direction or a face without usable raw data calls for it, else as a glyph run placed by the
// stored advances. The save and restore around both undo the clip, pen, font and direction set
// here.
void QtCanvas::drawRun(int x, int baselineY, std::u16string_view text, Colour colour,
                       const Rect* clip) {
    Face& f = face();
    painter_.save();
    // Intersecting keeps the clips pushed earlier in force; replacing them would let text out of
    // its area.
    if (clip) painter_.setClipRect(qrect(*clip), Qt::IntersectClip);
    painter_.setPen(qcolour(colour));
    if (!f.raw.isValid() || !allSimple(text) || rightToLeft()) {
        painter_.setFont(f.qfont);
        // The line was put in order already: each run keeps its direction
        // instead of Qt guessing one from its first letter.
        painter_.setLayoutDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        const QFontMetrics fm(f.qfont, painter_.device());
        // A right-to-left run's first piece stands at its right end.
        const int total = rightToLeft() ? textExtent(text).cx : 0;
        int done = 0;
        forEachFontPiece(text, [&](std::u16string_view piece, bool) {
            const QString s = qstring(piece);
            const int w = fm.horizontalAdvance(s);
            // With a total of 30 and pieces 10 and 20 wide, a right-to-left run puts the first at
            // x + 20 and the second at x; left to right they stand at x and x + 10.
            painter_.drawText(QPointF(rightToLeft() ? x + total - done - w : x + done, baselineY),
                              s);
            done += w;
        });
    } else {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(static_cast<qsizetype>(text.size()));
        positions.reserve(static_cast<qsizetype>(text.size()));
        // A character the face lacks stands as a blank in the run and is
        // drawn on its own, so the font engine can find it in another face;
        // control characters show as blanks.
        std::vector<std::pair<int, char16_t>> missing;
        int cx = 0;
        for (char16_t u : text) {
            const int index = simpleIndex(u);
            const bool control = isControl(u);
            // The index cannot be negative here, because allSimple() has let the text through.
            quint32 g = glyph(f, index, u);
            if (g == 0 || control) {
                if (!control) missing.emplace_back(cx, u);
                g = glyph(f, ' ', u' ');
            }
            glyphs.push_back(g);
            positions.push_back(QPointF(cx, 0));
            // The step is the character's own advance even when a blank stands in for it, so the
            // positions stay in line with textExtent.
            cx += advance(f, index, u);
        }
        QGlyphRun run;
        run.setRawFont(f.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        run.setUnderline(font_.underline);
        run.setStrikeOut(font_.strikeOut);
        painter_.drawGlyphRun(QPointF(x, baselineY), run);
        if (!missing.empty()) {
            // The glyph run carries the underline and strike-out already, blanks included, so the
            // characters added on top are drawn without them.
            QFont plain = f.qfont;
            plain.setUnderline(false);
            plain.setStrikeOut(false);
            painter_.setFont(plain);
            for (const auto& [at, u] : missing)
                painter_.drawText(QPointF(x + at, baselineY), QString(QChar(u)));
        }
    }
    painter_.restore();
}

void QtCanvas::drawText(int x, int baselineY, std::u16string_view text, Colour colour,
                        const Rect* clip) {
    drawRun(x, baselineY, text, colour, clip);
}

// Fills the text's cell before drawing the run over it. The cell spans ascent to descent, not the
// ink: at x 10 and baseline 20, with ascent 12, descent 4 and width 50, it is (10, 8) to (60, 24).
// The cell is cut to the clip by arithmetic, and an empty remainder is not filled.
void QtCanvas::drawTextOpaque(int x, int baselineY, std::u16string_view text, Colour colour,
                              Colour back, const Rect* clip) {
    const Face& f = face();
    Rect cell{x, baselineY - f.metrics.ascent, x + textExtent(text).cx,
              baselineY + f.metrics.descent};
    if (clip) {
        cell = {std::max(cell.left, clip->left), std::max(cell.top, clip->top),
                std::min(cell.right, clip->right), std::min(cell.bottom, clip->bottom)};
    }
    if (!cell.empty()) fillRect(cell, back);
    drawRun(x, baselineY, text, colour, clip);
}

void QtCanvas::fillRect(const Rect& r, Colour colour) {
    if (!r.empty()) painter_.fillRect(qrect(r), qcolour(colour));
}

// The frame lies wholly inside r as four strips one pixel thick, which is why the bottom and right
// ones start one pixel before the edge.
void QtCanvas::frameRect(const Rect& r, Colour colour) {
    if (r.empty()) return;
    const QColor c = qcolour(colour);
    painter_.fillRect(QRect(r.left, r.top, r.width(), 1), c);
    painter_.fillRect(QRect(r.left, r.bottom - 1, r.width(), 1), c);
    painter_.fillRect(QRect(r.left, r.top, 1, r.height()), c);
    painter_.fillRect(QRect(r.right - 1, r.top, 1, r.height()), c);
}

void QtCanvas::drawLine(Point from, Point to, Colour colour, int width) {
    // A line covers its start point and stops one pixel short of its end,
    // whichever way it runs, so that frames drawn corner to corner close.
    if (width <= 1 && (from.x == to.x || from.y == to.y)) {
        if (from == to) return;
        const int dx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
        const int dy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
        // From x 2 to 6 the last pixel is 5 and the line covers 2 to 5; from 6 to 2 it is 3 and
        // covers 3 to 6. The QRect below takes both corners as inside, hence the sorting by min
        // and max.
        const Point last{to.x - dx, to.y - dy};
        const QColor c = qcolour(colour);
        painter_.fillRect(QRect(QPoint(std::min(from.x, last.x), std::min(from.y, last.y)),
                                QPoint(std::max(from.x, last.x), std::max(from.y, last.y))),
                          c);
        return;
    }
    painter_.save();
    QPen pen(qcolour(colour));
    pen.setWidth(std::max(width, 1));
    // A flat cap ends the line at its end points; Qt's default square cap would run on by half the
    // width.
    pen.setCapStyle(Qt::FlatCap);
    painter_.setPen(pen);
    painter_.drawLine(from.x, from.y, to.x, to.y);
    painter_.restore();
}

// A null fill leaves the inside as it was and draws the outline only.
void QtCanvas::drawEllipse(const Rect& box, Colour pen, const Colour* fill) {
    painter_.save();
    painter_.setPen(qcolour(pen));
    painter_.setBrush(fill ? QBrush(qcolour(*fill)) : QBrush(Qt::NoBrush));
    // Qt's one-pixel outline reaches one pixel past the given size, so the size is reduced by one
    // to keep it within the box.
    painter_.drawEllipse(QRect(box.left, box.top, box.width() - 1, box.height() - 1));
    painter_.restore();
}

void QtCanvas::drawPolygon(std::span<const Point> points, Colour pen, const Colour* fill) {
    QPolygon poly;
    for (const Point& p : points) poly << QPoint(p.x, p.y);
    painter_.save();
    painter_.setPen(qcolour(pen));
    painter_.setBrush(fill ? QBrush(qcolour(*fill)) : QBrush(Qt::NoBrush));
    // Qt joins the last point to the first. The winding rule keeps parts filled that an outline
    // circles twice in the same direction, where the odd-even rule would leave holes.
    painter_.drawPolygon(poly, Qt::WindingFill);
    painter_.restore();
}

// The picture is stretched or shrunk to fill dest; an empty picture or target draws nothing.
void QtCanvas::drawBitmap(const Bitmap& bitmap, const Rect& dest) {
    if (dest.empty() || bitmap.width() <= 0 || bitmap.height() <= 0) return;
    painter_.drawImage(qrect(dest), toQImage(bitmap));
}

void QtCanvas::drawMasked(const Bitmap& bitmap, const Bitmap& mask, const Rect& dest) {
    if (dest.empty() || bitmap.width() <= 0 || bitmap.height() <= 0) return;
    if (auto* q = dynamic_cast<const QtBitmap*>(&bitmap)) {
        painter_.drawImage(qrect(dest), q->maskedBy(mask));
        return;
    }
    // maskedBy() is called on a QtBitmap, so any other kind of bitmap is converted first, anew on
    // each call.
    QtBitmap copy(toQImage(bitmap));
    painter_.drawImage(qrect(dest), copy.maskedBy(mask));
}

// Each push saves the whole painter state, not just the clip, so the matching pop also undoes
// other changes made to the painter in between. The new clip can only narrow the one in force.
void QtCanvas::pushClip(const Rect& r) {
    painter_.save();
    painter_.setClipRect(qrect(r), Qt::IntersectClip);
    ++clipDepth_;
}

void QtCanvas::popClip() {
    // A pop too many is ignored; restoring anyway would take back a state saved by the painter's
    // owner.
    if (clipDepth_ == 0) return;
    painter_.restore();
    --clipDepth_;
}

bool QtCanvas::isMonochrome() const {
    const QPaintDevice* d = painter_.device();
    // One bit per pixel; a painter without a device counts as not monochrome.
    return d && d->depth() == 1;
}

bool QtCanvas::isPrinter() const {
    const QPaintDevice* d = painter_.device();
    return d && d->devType() == QInternal::Printer;
}

// Translates Qt's direction classes one to one, apart from the last case, which gathers the
// explicit direction controls under BN.
BidiClass QtCanvas::bidiClass(char32_t c) const {
    switch (QChar::direction(c)) {
    case QChar::DirL:
        return BidiClass::L;
    case QChar::DirR:
        return BidiClass::R;
    case QChar::DirAL:
        return BidiClass::AL;
    case QChar::DirEN:
        return BidiClass::EN;
    case QChar::DirES:
        return BidiClass::ES;
    case QChar::DirET:
        return BidiClass::ET;
    case QChar::DirAN:
        return BidiClass::AN;
    case QChar::DirCS:
        return BidiClass::CS;
    case QChar::DirNSM:
        return BidiClass::NSM;
    case QChar::DirB:
        return BidiClass::B;
    case QChar::DirS:
        return BidiClass::S;
    case QChar::DirWS:
        return BidiClass::WS;
    case QChar::DirON:
        return BidiClass::ON;
    default:
        return BidiClass::BN; // embeddings, overrides, isolates and BN
    }
}

int QtCanvas::pixelsPerInch() const {
    const QPaintDevice* d = painter_.device();
    // The vertical resolution is used because qfont() turns point sizes into pixel heights with
    // it; 96 stands in while the painter has no device.
    return d ? d->logicalDpiY() : 96;
}

} // namespace platform
