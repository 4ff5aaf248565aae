#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QImage;

namespace layout {
class TSectionList;
struct TPaintRequest;
} // namespace layout
namespace platform {
class Canvas;
}

// How the viewer lays out and paints its document in its window.
namespace viewer {

class FormPanel;

// The document is laid out this much narrower than the window,
inline constexpr int LayoutInset = 20;
// drawn from this far right of the panel's left edge,
inline constexpr int LeftMargin = 10;
// and its lines clipped at this width.
inline constexpr int VisibleWidth = 1300;

struct TLaidOut {
    std::int32_t MaxVert = 0; // the document height
    int MaxHorz = 0;          // the widest line
};

// Makes the Qt image decoder the one that reads Doc's pictures.
void InstallImageDecoder(layout::TSectionList& Doc);

// Lays Doc out for a window WindowWidth pixels wide.
TLaidOut LayOut(layout::TSectionList& Doc, platform::Canvas& Canvas, int WindowWidth);

// What a panel PanelWidth wide paints of its rows Top to Bottom when it
// shows the document from ScrollTop down, scrolled HorzPos pixels to the
// right; nothing selected.
layout::TPaintRequest PanelRequest(int PanelWidth, std::int32_t ScrollTop, std::int32_t Top,
                                   std::int32_t Bottom, int HorzPos = 0);

// The whole height of a laid-out document as one picture WindowWidth wide,
// on its background, painted in strips of StripHeight rows; the controls of
// Panel, when Doc has its controls there, are painted in. Throws
// platform::Exception when the picture would be too big.
QImage PaintDocument(layout::TSectionList& Doc, const TLaidOut& Laid, int WindowWidth,
                     FormPanel* Panel, int StripHeight = 512);

// The same picture written as a PNG file a strip at a time, so a document
// of any height costs the memory of one strip; the file is written whole or
// not at all. A document taller than MaxHeight is refused before anything
// is painted. Throws platform::Exception.
void WriteDocumentPng(layout::TSectionList& Doc, const TLaidOut& Laid, int WindowWidth,
                      FormPanel* Panel, const std::string& Path, std::int32_t MaxHeight,
                      int StripHeight = 512);

} // namespace viewer
