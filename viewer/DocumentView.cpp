#include "viewer/DocumentView.h"

#include "viewer/FormPanel.h"

#include "layout/SectionList.h"

#include "platform/Exception.h"
#include "platform/QtCanvas.h"
#include "platform/QtImage.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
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

void DrawDocument(layout::TSectionList& Doc, platform::Canvas& Canvas, int PanelWidth,
                  std::int32_t Top, std::int32_t Bottom, int HorzPos) {
    // The panel's first row is its border's: nothing starts above row 1.
    const platform::Rect Band{LeftMargin, std::max<std::int32_t>(1, Top), PanelWidth, Bottom};
    Doc.Draw(Canvas, Band, VisibleWidth, LeftMargin - HorzPos, 0);
}

QImage PaintDocument(layout::TSectionList& Doc, const TLaidOut& Laid, int WindowWidth,
                     FormPanel* Panel, int StripHeight) {
    const int Height = std::max<std::int32_t>(1, Laid.MaxVert);
    QImage Image(WindowWidth, Height, QImage::Format_RGB32);
    if (Image.isNull())
        throw platform::Exception("the document is too tall for one picture (" +
                                  std::to_string(Height) + " pixels)");
    const platform::Colour Back = platform::resolveColour(Doc.Background);
    Image.fill(QColor(platform::red(Back), platform::green(Back), platform::blue(Back)));
    QPainter Painter(&Image);
    platform::QtCanvas Canvas(Painter);
    if (Panel) Panel->Widget().resize(WindowWidth, Height);
    for (int Top = 0; Top < Height; Top += StripHeight) {
        const int Bottom = std::min(Height, Top + StripHeight);
        Painter.setClipRect(0, Top, WindowWidth, Bottom - Top);
        DrawDocument(Doc, Canvas, WindowWidth, Top, Bottom);
    }
    Painter.setClipping(false);
    if (Panel) Panel->PaintControls(Painter);
    return Image;
}

} // namespace viewer
