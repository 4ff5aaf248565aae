#pragma once

#include "platform/Bitmap.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>

namespace platform {
class QtCanvas;
}

namespace viewer {

class THTMLViewer;

// The document's drawing surface. Each paint draws the exposed rectangle
// into an off-screen picture through a canvas that lives as long as the
// panel (so its font tables are built once, not on every paint) and copies
// that rectangle to the screen. Mouse events go to the viewer in panel
// coordinates; form controls are its child widgets.
class TPaintPanel : public QWidget {
public:
    explicit TPaintPanel(THTMLViewer& Viewer);
    ~TPaintPanel() override;

    // The canvas that measures and paints; its picture covers the panel.
    platform::QtCanvas& Canvas();
    // The background picture as a device pixmap, made once per picture.
    const QPixmap& TileFor(const platform::BitmapPtr& Bitmap);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

private:
    // Grows the off-screen picture to at least the panel's size.
    void EnsureBuffer();

    THTMLViewer& Owner;
    QImage Buffer;
    QPainter BufferPainter;
    std::unique_ptr<platform::QtCanvas> BufferCanvas;
    platform::BitmapPtr TiledBitmap;
    QPixmap Tile;
};

} // namespace viewer
