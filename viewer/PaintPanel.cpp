#include "viewer/PaintPanel.h"

#include "viewer/HtmlViewer.h"

#include "platform/Exception.h"
#include "platform/Geometry.h"
#include "platform/QtCanvas.h"
#include "platform/QtImage.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>

namespace viewer {

TPaintPanel::TPaintPanel(THTMLViewer& Viewer) : QWidget(&Viewer), Owner(Viewer) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

TPaintPanel::~TPaintPanel() {
    BufferCanvas.reset();
    if (BufferPainter.isActive()) BufferPainter.end();
}

void TPaintPanel::EnsureBuffer() {
    const int W = std::max(width(), 1), H = std::max(height(), 1);
    // On a high-density screen the picture has the device's pixels: text is
    // drawn at its resolution, while fonts keep the logical resolution below,
    // so measures, and with them the layout, stay those of a 1x screen.
    const qreal Ratio = devicePixelRatioF();
    const QSize Had = Buffer.devicePixelRatio() == Ratio ? Buffer.size() / Ratio : QSize();
    if (BufferCanvas && Had.width() >= W && Had.height() >= H) return;
    BufferCanvas.reset();
    if (BufferPainter.isActive()) BufferPainter.end();
    // Grown, never shrunk: resizing a window step by step should not make a
    // new picture (and new font tables) at every step.
    QImage Grown(QSize(std::max(W, Had.width()), std::max(H, Had.height())) * Ratio,
                 QImage::Format_ARGB32_Premultiplied);
    if (Grown.isNull()) throw platform::EOutOfResources("Out of Resources");
    Grown.setDevicePixelRatio(Ratio);
    // Fonts take their pixel size from the device: the picture has the
    // screen's resolution, so what is measured is what the screen shows.
    Grown.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    Grown.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    Buffer = std::move(Grown);
    BufferPainter.begin(&Buffer);
    BufferCanvas = std::make_unique<platform::QtCanvas>(BufferPainter);
    // Pictures then grow smoothly instead of in blocks of pixels.
    if (Ratio != 1) BufferPainter.setRenderHint(QPainter::SmoothPixmapTransform);
}

platform::QtCanvas& TPaintPanel::Canvas() {
    if (!BufferCanvas) EnsureBuffer();
    return *BufferCanvas;
}

const QPixmap& TPaintPanel::TileFor(const platform::BitmapPtr& Bitmap) {
    if (Bitmap != TiledBitmap) {
        TiledBitmap = Bitmap;
        Tile = Bitmap ? QPixmap::fromImage(platform::toQImage(*Bitmap)) : QPixmap();
    }
    return Tile;
}

void TPaintPanel::paintEvent(QPaintEvent* Event) {
    const QRect Clip = Event->rect() & rect();
    if (Clip.isEmpty()) return;
    try {
        EnsureBuffer();
    } catch (const platform::EOutOfResources&) {
        // No picture to draw into: the panel stays in its colour this time.
        QPainter(this).fillRect(Clip, palette().window());
        return;
    }
    BufferPainter.save();
    BufferPainter.setClipRect(Clip);
    Owner.PaintBackground(BufferPainter, Clip);
    Owner.DrawDocument(*BufferCanvas, platform::Rect{Clip.left(), Clip.top(), Clip.right() + 1,
                                                     Clip.bottom() + 1});
    Owner.DrawFocusFrame(BufferPainter);
    BufferPainter.restore();
    const qreal Ratio = Buffer.devicePixelRatio();
    QPainter(this).drawImage(
        QRectF(Clip), Buffer,
        QRectF(Clip.x() * Ratio, Clip.y() * Ratio, Clip.width() * Ratio, Clip.height() * Ratio));
    QCoreApplication::postEvent(&Owner, new QEvent(UM_BORDER));
}

void TPaintPanel::mousePressEvent(QMouseEvent* Event) {
    const QPoint P = Event->position().toPoint();
    Owner.PanelMouseDown(Event->button(), Event->modifiers(), P.x(), P.y());
}

void TPaintPanel::mouseMoveEvent(QMouseEvent* Event) {
    const QPoint P = Event->position().toPoint();
    Owner.PanelMouseMove(Event->buttons(), Event->modifiers(), P.x(), P.y());
}

void TPaintPanel::mouseReleaseEvent(QMouseEvent* Event) {
    const QPoint P = Event->position().toPoint();
    Owner.PanelMouseUp(Event->button(), Event->modifiers(), P.x(), P.y());
}

void TPaintPanel::wheelEvent(QWheelEvent* Event) {
    // The viewer decides which bar the wheel moves.
    QCoreApplication::sendEvent(&Owner, Event);
}

} // namespace viewer
