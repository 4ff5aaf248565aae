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

class TSectionList;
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
    TSectionList* OwnerDoc = nullptr;
    std::uint8_t Transparent = 0; // 0 opaque, 1 mask from the picture, 2 host colour
    bool IsMap = false;
    bool UseMap = false;
    bool Framed = false;
    bool KeepsBox = false; // missing, with the size the page gave it: drawn as that box
    int PaintX = 0;
    int Indent = 0;
    std::int32_t PaintY = 0;
    std::string MapName;

    bool Floats() const { return Placement == plLeft || Placement == plRight; }
    void FormatBlock(TSectionList& Doc, const TFontObj& FontObj, platform::Canvas& Canvas);
    void Draw(platform::Canvas& Canvas, int X, std::int32_t TopY, std::int32_t BaselineY,
              const TFontObj& FontObj);

private:
    bool Shown() const;
    // The picture drawn: the placeholder while images are off.
    platform::BitmapPtr Picture() const;
    bool ShowsAlt() const;
    // The box of a missing picture: its icon and ALT text clipped to it.
    void DrawMissingBox(platform::Canvas& Canvas, int X, int Y, const platform::BitmapPtr& Icon,
                        const TFontObj& FontObj) const;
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
    bool HitsImage(int X, std::int32_t Y, int& IX, int& IY, int& Pos, bool& IsMap, bool& UseMap,
                   const html::TMapItem*& MapItem) const;
};

} // namespace layout
