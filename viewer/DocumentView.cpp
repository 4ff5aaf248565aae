/*
 * Lays a document out and paints it off screen, into one image or into a PNG file. The layout
 * comes first, because its height sets the size of the picture. A private routine then paints the
 * page strip by strip into one reused image and hands each strip to a sink, which copies the rows
 * or passes them to the PNG writer. The layout and paint request helpers also serve a view in a
 * window, so both use the same margins.
 */
#include "viewer/DocumentView.h"

#include "viewer/FormPanel.h"
#include "viewer/PngWriter.h"

#include "layout/SectionList.h"

#include "platform/Exception.h"
#include "platform/QtCanvas.h"
#include "platform/QtImage.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <string>

namespace viewer {

void InstallImageDecoder(layout::TSectionList& Doc) {
    // The decoder keeps no state, so every document may share one.
    static platform::QtImageDecoder Decoder;
    Doc.Decoder = &Decoder;
}

TLaidOut LayOut(layout::TSectionList& Doc, platform::Canvas& Canvas, int WindowWidth) {
    TLaidOut L;
    std::int32_t NextPos = 0;
    L.MaxVert = Doc.Reflow(Canvas, 0, WindowWidth - LayoutInset, L.MaxHorz, NextPos);
    return L;
}

layout::TPaintRequest PanelRequest(int PanelWidth, std::int32_t ScrollTop, std::int32_t Top,
                                   std::int32_t Bottom, int HorzPos) {
    layout::TPaintRequest Request;
    Request.Band = {LeftMargin, static_cast<int>(Top), PanelWidth, static_cast<int>(Bottom)};
    Request.ScrollTop = ScrollTop;
    // Scrolling right moves the text left: with HorzPos 15 it starts at -5, while the band still
    // begins at the margin.
    Request.X = LeftMargin - HorzPos;
    Request.VisibleWidth = VisibleWidth;
    return Request;
}

namespace {

// Paints the document strip by strip into one strip-sized image, scrolled
// to each strip's top as the viewer scrolls its window, and hands each strip
// with its number of rows to Sink.
void PaintStrips(layout::TSectionList& Doc, std::int32_t Height, int WindowWidth, FormPanel* Panel,
                 int StripHeight, const std::function<void(const QImage&, int)>& Sink) {
    // At least one row, or the loop below would not advance, and no more than the document has, so
    // a short page gets a small image.
    StripHeight = std::max(1, std::min<std::int32_t>(StripHeight, Height));
    QImage Strip(WindowWidth, StripHeight, QImage::Format_RGB32);
    if (Strip.isNull()) throw platform::Exception("no memory for a picture of the document");
    const platform::Colour Back = platform::resolveColour(Doc.Background);
    const QColor Background(platform::red(Back), platform::green(Back), platform::blue(Back));
    // The BODY BACKGROUND picture, tiled from the document's top left as the
    // window tiles it.
    const platform::BitmapPtr BackImage = Doc.FetchBackImage();
    const QImage Tile = BackImage && BackImage->width() > 0 && BackImage->height() > 0
                            ? platform::toQImage(*BackImage)
                            : QImage();
    // Controls are placed relative to the strip, so their panel takes the strip's size.
    if (Panel) Panel->Widget().resize(WindowWidth, StripHeight);
    for (std::int32_t Top = 0; Top < Height; Top += StripHeight) {
        // The last strip may be shorter: 1100 rows in strips of 512 come as 512, 512 and 76.
        const int Rows = static_cast<int>(std::min<std::int32_t>(Height - Top, StripHeight));
        // The image still holds the strip before this one.
        Strip.fill(Background);
        {
            QPainter Painter(&Strip);
            // The tiles start where the strip cuts them: with a tile 100 high, the strip at row
            // 512 begins 12 rows into it.
            if (!Tile.isNull() && Doc.ImagesShown)
                Painter.drawTiledPixmap(Strip.rect(), QPixmap::fromImage(Tile),
                                        QPoint(0, static_cast<int>(Top % Tile.height())));
            platform::QtCanvas Canvas(Painter);
            layout::TPaintRequest Request = PanelRequest(WindowWidth, Top, 0, Rows);
            // Each strip is a new scroll position, so the controls must be placed again. Draw does
            // that, which is why PaintControls comes after it.
            Request.ControlsMoved = true;
            Doc.Draw(Canvas, Request);
            if (Panel) Panel->PaintControls(Painter, QRect(0, 0, WindowWidth, Rows));
        }
        Sink(Strip, Rows);
    }
}

} // namespace

QImage PaintDocument(layout::TSectionList& Doc, const TLaidOut& Laid, int WindowWidth,
                     FormPanel* Panel, int StripHeight) {
    // An empty document still gets one row, since an image of height 0 would be null and be
    // reported as too tall.
    const int Height = std::max<std::int32_t>(1, Laid.MaxVert);
    QImage Image(WindowWidth, Height, QImage::Format_RGB32);
    if (Image.isNull())
        throw platform::Exception("the document is too tall for one picture (" +
                                  std::to_string(Height) + " pixels)");
    int Row = 0;
    // Row lives outside the sink and runs on from strip to strip. Both images have the same width
    // and format, so their lines are equally long in bytes.
    PaintStrips(Doc, Height, WindowWidth, Panel, StripHeight, [&](const QImage& Strip, int Rows) {
        for (int Y = 0; Y < Rows; ++Y, ++Row)
            std::memcpy(Image.scanLine(Row), Strip.constScanLine(Y),
                        static_cast<std::size_t>(Image.bytesPerLine()));
    });
    return Image;
}

void WriteDocumentPng(layout::TSectionList& Doc, const TLaidOut& Laid, int WindowWidth,
                      FormPanel* Panel, const std::string& Path, std::int32_t MaxHeight,
                      int StripHeight) {
    const std::int32_t Height = std::max<std::int32_t>(1, Laid.MaxVert);
    // Checked before the writer is made, so a refused page does not touch Path.
    if (Height > MaxHeight)
        throw platform::Exception("the page is " + std::to_string(Height) +
                                  " pixels tall, more than the limit of " +
                                  std::to_string(MaxHeight) + " (--max-height)");
    PngWriter Png(Path, WindowWidth, Height);
    PaintStrips(Doc, Height, WindowWidth, Panel, StripHeight,
                [&](const QImage& Strip, int Rows) { Png.WriteRows(Strip, Rows); });
    Png.Finish();
}

} // namespace viewer
