/*
 * Turns an image's attributes into a box in a line of text, draws that box and tells which picture
 * lies under a point. The constructor keeps what the page asked for, FormatBlock fetches the
 * picture and settles sizes, frame and ALT text, and Place fixes the position. Draw and HitsImage
 * only read those results, so both steps must come first. The list finds images by their text
 * position with a binary search.
 */
#include "layout/ImageObj.h"

#include "layout/DocumentState.h"
#include "layout/Fonts.h"
#include "layout/Limits.h"

#include "html/ClientMaps.h"
#include "html/ImageCache.h"
#include "platform/TextCase.h"

#include "platform/Unicode.h"

#include <algorithm>
#include <cctype>

namespace layout {

namespace {

// Narrows a view, so nothing is copied until the upper-casing at the end.
std::string UpperTrimmed(std::string_view S) {
    auto Blank = [](char C) { return C == ' ' || (C >= '\t' && C <= '\r'); };
    while (!S.empty() && Blank(S.front())) S.remove_prefix(1);
    while (!S.empty() && Blank(S.back())) S.remove_suffix(1);
    return platform::asciiUpper(S);
}

} // namespace

TImageObj::TImageObj(int APos, const html::TAttributeList& Attributes) : Pos(APos) {
    for (const html::TAttribute& A : Attributes) {
        switch (A.Which) {
        case html::sySrc:
            Source = A.Name;
            break;
        case html::syAlt:
            Alt = A.Name;
            break;
        // A value that matches none of these leaves Placement at its default, plBottom.
        case html::syAlign: {
            const std::string V = UpperTrimmed(A.Name);
            if (V == "TOP")
                Placement = plTop;
            else if (V == "MIDDLE")
                Placement = plMiddle;
            else if (V == "LEFT")
                Placement = plLeft;
            else if (V == "RIGHT")
                Placement = plRight;
            break;
        }
        case html::syBorder:
            BorderOff = A.Value == 0;
            break;
        case html::syTransp:
            Transparent = 1;
            break;
        case html::syIsMap:
            IsMap = true;
            break;
        case html::syUseMap: {
            UseMap = true;
            MapName = UpperTrimmed(A.Name);
            // The name is already trimmed and upper-cased, so " #nav" becomes "NAV"; HitsImage
            // compares it exactly with the maps' names.
            if (!MapName.empty() && MapName.front() == '#') MapName.erase(0, 1);
            break;
        }
        case html::syHeight:
            GivenHeight = A.Bounded(0, MaxPixels);
            break;
        case html::syWidth:
            GivenWidth = A.Bounded(0, MaxPixels);
            break;
        default:
            break;
        }
    }
    // A size counts only when both sides are positive. WIDTH=200 alone ends as 0 by 0, so
    // FormatBlock can test GivenWidth alone and fall back on the natural size.
    if (GivenHeight <= 0 || GivenWidth <= 0) GivenHeight = GivenWidth = 0;
}

// Position, frame state and the choice of what to draw are not copied, so the copy needs its own
// FormatBlock and Place before Draw. With Bitmap copied, a picture already fetched is not fetched
// again.
TImageObj::TImageObj(const TImageObj& S)
    : Pos(S.Pos), ImageHeight(S.ImageHeight), ImageWidth(S.ImageWidth), GivenHeight(S.GivenHeight),
      GivenWidth(S.GivenWidth), BoxHeight(S.BoxHeight), BoxWidth(S.BoxWidth), Source(S.Source),
      Alt(S.Alt), Placement(S.Placement), BorderOff(S.BorderOff), Bitmap(S.Bitmap), Mask(S.Mask),
      Transparent(S.Transparent), IsMap(S.IsMap) {}

void TImageObj::FormatBlock(TDocumentState& Doc, const TFontObj& FontObj,
                            platform::Canvas& Canvas) {
    const bool Shown = Doc.ImagesShown;
    // While images are off Bitmap stays null, so the first layout with them on does the fetch.
    if (Shown && !Bitmap) {
        Bitmap = Doc.FetchImage(Source, Transparent, Mask);
        if (!Bitmap) {
            Bitmap = Doc.BrokenImage(); // and it stays: no second attempt
            Mask.reset();
        }
    }
    const platform::BitmapPtr P = Shown ? Bitmap : Doc.PlaceholderImage();
    Drawn = P;
    DrawnMask = Shown && Bitmap ? Mask : nullptr;
    ShowsAlt = Alt && (!Shown || Bitmap == Doc.BrokenImage());
    const bool Broken = P == Doc.BrokenImage();
    const int NaturalW = P ? P->width() : 0, NaturalH = P ? P->height() : 0;
    if (!Doc.ImagesShown || Broken || GivenWidth == 0) {
        BoxWidth = NaturalW;
        BoxHeight = NaturalH;
    } else {
        BoxWidth = GivenWidth;
        BoxHeight = GivenHeight;
    }
    ImageWidth = BoxWidth;
    ImageHeight = BoxHeight;
    // A picture that is missing keeps the box the page made room for, as
    // browsers keep it, so what stands around it stays in place.
    KeepsBox = Doc.ImagesShown && Broken && GivenWidth > 0;
    // Returns before the frame and ALT sizing: DrawMissingBox paints both inside the given size,
    // so a long text cannot widen the line.
    if (KeepsBox) {
        ImageWidth = BoxWidth = GivenWidth;
        ImageHeight = BoxHeight = GivenHeight;
        Framed = false;
        return;
    }
    const bool Link = FontObj.RunLink.has_value();
    if (Doc.ImagesShown && Link && !BorderOff)
        Framed = true;
    else if (!Doc.ImagesShown || Broken)
        Framed = Alt.has_value() || Link;
    else
        Framed = false;
    // One pixel of frame on each side: a 100 by 50 picture takes up 102 by 52, and PictureLeft and
    // PictureTop step 1 inward.
    if (Framed) {
        ImageWidth += 2;
        ImageHeight += 2;
    }
    // The 4 extra pixels leave gaps around the text. With a 20-pixel icon, its frame and a
    // 50-pixel text the width is 20 + 2 + 54 = 76; Draw starts the text at 22, which leaves 4
    // after it.
    if (ShowsAlt) {
        Canvas.setFont(FontObj.RunFont);
        const platform::Size S = Canvas.textExtent(platform::utf16FromUtf8(*Alt));
        ImageWidth += S.cx + 4;
        ImageHeight = std::max(ImageHeight, S.cy);
    }
}

void TImageObj::Place(int X, std::int32_t TopY, std::int32_t BaselineY, const TFontObj& FontObj) {
    Left = X;
    switch (Placement) {
    case plMiddle:
        // Lines up the middle of the image with the middle of the text: baseline 100, Descent 4,
        // TextHeight 16 and ImageHeight 40 give 104 - 8 - 20 = 76.
        Top = BaselineY + FontObj.Descent - FontObj.TextHeight / 2 - ImageHeight / 2;
        break;
    case plBottom:
        // The last row falls on the baseline: height 40 at baseline 100 covers rows 61 to 100.
        Top = BaselineY - ImageHeight + 1;
        break;
    default:
        Top = TopY;
        break;
    }
}

void TImageObj::Draw(platform::Canvas& Canvas, int DX, std::int32_t DY, const TFontObj& FontObj,
                     bool Printing) const {
    const int BoxX = Left + DX;
    const int BoxY = static_cast<int>(Top + DY);
    if (KeepsBox) return DrawMissingBox(Canvas, BoxX, BoxY, FontObj, Printing);
    const int PX = PictureLeft() + DX, PY = static_cast<int>(PictureTop() + DY);
    const platform::Rect Dest{PX, PY, PX + BoxWidth, PY + BoxHeight};
    if (Drawn) {
        if (Transparent != 0 && DrawnMask)
            Canvas.drawMasked(*Drawn, *DrawnMask, Dest);
        else
            Canvas.drawBitmap(*Drawn, Dest);
    }
    const platform::Rect Box{BoxX, BoxY, BoxX + ImageWidth, BoxY + ImageHeight};
    const platform::Colour Colour = Printing ? 0 : FontObj.RunFont.colour;
    if (ShowsAlt) {
        Canvas.setFont(FontObj.RunFont);
        const platform::TextMetrics TM = Canvas.textMetrics();
        const int TextTop = Box.top + (ImageHeight - TM.height) / 2;
        // Measured from the box, not the framed picture, so the text keeps the
        // room sizing gave it on the right.
        Canvas.drawText(BoxX + (Drawn ? Drawn->width() : 0) + 2, TextTop + TM.height - TM.descent,
                        platform::utf16FromUtf8(*Alt), Colour);
        Canvas.frameRect(Box, Colour);
    } else if (FontObj.RunLink && Framed) {
        Canvas.frameRect(Box, Colour);
    }
}

void TImageObj::DrawMissingBox(platform::Canvas& Canvas, int X, int Y, const TFontObj& FontObj,
                               bool Printing) const {
    const platform::BitmapPtr& Icon = Drawn;
    const platform::Rect Box{X, Y, X + ImageWidth, Y + ImageHeight};
    const platform::Colour Colour = Printing ? 0 : FontObj.RunFont.colour;
    // Keeps an icon or text larger than the box from painting over its neighbours. The frame is
    // drawn last, on top of both, and the clip must be popped before returning.
    Canvas.pushClip(Box);
    int TextX = X + 2;
    if (Icon) {
        Canvas.drawBitmap(*Icon, {X + 2, Y + 2, X + 2 + Icon->width(), Y + 2 + Icon->height()});
        TextX += Icon->width() + 2;
    }
    if (Alt) {
        Canvas.setFont(FontObj.RunFont);
        const platform::TextMetrics TM = Canvas.textMetrics();
        Canvas.drawText(TextX, Y + 2 + TM.ascent, platform::utf16FromUtf8(*Alt), Colour);
    }
    Canvas.frameRect(Box, platform::clBtnShadow);
    Canvas.popClip();
}

// The search relies on ascending Pos in Items, and Add only appends, so images must be added in
// text order.
TImageObj* TImageList::ImageAt(int Pos) const {
    auto It = std::lower_bound(Items.begin(), Items.end(), Pos,
                               [](const auto& Img, int P) { return Img->Pos < P; });
    return It != Items.end() && (*It)->Pos == Pos ? It->get() : nullptr;
}

// Align is left as it was when there is no image, so check for -1 before reading it.
int TImageList::GetHeightAt(int Pos, std::uint8_t& Align) const {
    const TImageObj* Img = ImageAt(Pos);
    if (!Img) return -1;
    Align = Img->Placement;
    return Img->ImageHeight;
}

int TImageList::GetWidthAt(int Pos, std::uint8_t& Align) const {
    const TImageObj* Img = ImageAt(Pos);
    if (!Img) return -1;
    Align = Img->Placement;
    return Img->ImageWidth;
}

// Gives 0 when an image stands at Pos itself.
int TImageList::FindImage(int Pos) const {
    auto It = std::lower_bound(Items.begin(), Items.end(), Pos,
                               [](const auto& Img, int P) { return Img->Pos < P; });
    return It == Items.end() ? 9999 : (*It)->Pos - Pos;
}

bool TImageList::HitsImage(int X, std::int32_t Y, int& IX, int& IY, int& Pos, bool& IsMap,
                           bool& UseMap, const html::TMapItem*& MapItem,
                           const std::vector<std::unique_ptr<html::TMapItem>>& Maps) const {
    for (const auto& Img : Items) {
        // Takes the frame off again, so a point on its lines misses; ALT text beside the picture
        // still counts as part of it.
        const int W = Img->ImageWidth - (Img->Framed ? 2 : 0);
        const int H = Img->ImageHeight - (Img->Framed ? 2 : 0);
        const int PX = Img->PictureLeft();
        const std::int32_t PY = Img->PictureTop();
        if (X < PX || X >= PX + W || Y < PY || Y >= PY + H) continue;
        IX = X - PX;
        IY = static_cast<int>(Y - PY);
        Pos = Img->Pos;
        IsMap = Img->IsMap;
        UseMap = false;
        MapItem = nullptr;
        // UseMap is reported only when a map of that name is found. MapItem points into Maps,
        // which keeps ownership.
        if (Img->UseMap) {
            for (const auto& Map : Maps)
                if (Map->MapName == Img->MapName) {
                    MapItem = Map.get();
                    UseMap = true;
                    break;
                }
        }
        return true;
    }
    return false;
}

} // namespace layout
