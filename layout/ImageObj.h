#pragma once

#include "platform/Bitmap.h"
#include "platform/Canvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace html {
class TAttributeList;
class TMapItem;
} // namespace html

namespace layout {

class TDocumentState;
class TFontObj;

enum TPlacement : std::uint8_t {
    plTop = 0,
    plMiddle = 1,
    plBottom = 2,
    plLeft = 3, // floating
    plRight = 4 // floating
};

// An IMG element: the picture standing at one marker character of its
// paragraph.
class TImageObj {
public:
    TImageObj(int Pos, const html::TAttributeList& Attributes);
    TImageObj(const TImageObj& Source); // a printing copy: keeps the bitmaps, no map

    int Pos = 0;
    int ImageHeight = 0, ImageWidth = 0;
    int GivenHeight = 0, GivenWidth = 0;
    int BoxHeight = 0, BoxWidth = 0;
    std::optional<std::string> Source;
    std::optional<std::string> Alt;
    std::uint8_t Placement = plBottom;
    bool BorderOff = false;
    platform::BitmapPtr Bitmap, Mask;
    std::uint8_t Transparent = 0; // 0 opaque, 1 mask from the picture, 2 host colour
    bool IsMap = false;
    bool UseMap = false;
    bool Framed = false;
    bool KeepsBox = false; // missing, with the size the page gave it: drawn as that box
    int Indent = 0;
    // Where the box (the frame, or the picture) stands: from the cell's left
    // edge and from the paragraph's top.
    int Left = 0;
    std::int32_t Top = 0;
    std::string MapName;

    bool Floats() const { return Placement == plLeft || Placement == plRight; }
    // Sizes the image for the document's settings (fetching its picture).
    void FormatBlock(TDocumentState& Doc, const TFontObj& FontObj, platform::Canvas& Canvas);
    // Places it in its line: X and the band's top and baseline.
    void Place(int X, std::int32_t TopY, std::int32_t BaselineY, const TFontObj& FontObj);
    // Draws it for a cell whose left edge is at window X DX and a paragraph
    // whose top is at window row DY.
    void Draw(platform::Canvas& Canvas, int DX, std::int32_t DY, const TFontObj& FontObj,
              bool Printing) const;
    // The picture's own rectangle, inside the frame, as placed.
    int PictureLeft() const { return Left + (Framed ? 1 : 0); }
    std::int32_t PictureTop() const { return Top + (Framed ? 1 : 0); }

private:
    // What the layout chose to draw: the picture, or the placeholder while
    // images are off; its mask; the ALT text beside it.
    platform::BitmapPtr Drawn, DrawnMask;
    bool ShowsAlt = false;
    // The box of a missing picture: its icon and ALT text clipped to it.
    void DrawMissingBox(platform::Canvas& Canvas, int X, int Y, const TFontObj& FontObj,
                        bool Printing) const;
};

// The images of a paragraph in text order.
class TImageList {
public:
    std::vector<std::unique_ptr<TImageObj>> Items;

    int Count() const { return static_cast<int>(Items.size()); }
    TImageObj& operator[](int I) { return *Items[I]; }
    const TImageObj& operator[](int I) const { return *Items[I]; }
    void Add(std::unique_ptr<TImageObj> Img) { Items.push_back(std::move(Img)); }

    TImageObj* ImageAt(int Pos) const;
    int GetHeightAt(int Pos, std::uint8_t& Align) const; // -1 when none
    int GetWidthAt(int Pos, std::uint8_t& Align) const;  // -1 when none
    int FindImage(int Pos) const; // distance to the next image, 9999 when none
    // X from the cell's edge, Y from the paragraph's top; the map of a
    // USEMAP image is looked up in Maps.
    bool HitsImage(int X, std::int32_t Y, int& IX, int& IY, int& Pos, bool& IsMap, bool& UseMap,
                   const html::TMapItem*& MapItem,
                   const std::vector<std::unique_ptr<html::TMapItem>>& Maps) const;
};

} // namespace layout
