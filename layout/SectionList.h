#pragma once

#include "layout/Cell.h"
#include "layout/DocumentHost.h"
#include "layout/Fonts.h"
#include "layout/FormControlBase.h"
#include "layout/LayoutPass.h"

#include "html/BuiltinPictures.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FormSurface;
}

namespace html {
class TStringBitmapList;
class TMapItem;
} // namespace html

namespace layout {

class TSection;

// The document: the top cell plus everything that belongs to the whole page.
//
// How a builder fills it. Create the document, then for each block create a
// section (TSection, TPreFormated, a list item, a gap or a rule), fill a
// paragraph with AppendText, SwitchFont (with the builder's styles added to
// the font), SetLink(syHref / syAEnd), InsertImage and InsertControl, and close it by handing it to
// TCell::Add of the cell that receives it (the document, or a table cell). A section is never laid
// out or queried before it is added. A line break asks the open paragraph for MarkBreak, closes it,
// and calls ApplyClear on the paragraph that follows. Fonts are TMyFont copies; call SetNominalSize
// with the document so the point size follows FontSize. Nothing is measured until Reflow.
class TSectionList : public TCell {
public:
    explicit TSectionList(TDocumentHost* AHost = nullptr,
                          platform::FormSurface* APaintPanel = nullptr);
    ~TSectionList() override;

    int FontSize = 12;
    // Pictures are fetched and drawn; off, every image shows the
    // placeholder. Sizes follow, so the document is laid out again.
    bool ImagesShown = true;
    std::string FontName = "Times New Roman";
    std::string FixedFaceName = "Courier New";
    platform::Colour FontColor = platform::clWindowText;
    platform::Colour HotSpotColor = platform::PaletteRelative | platform::rgb(0, 0, 255);
    // Serves pictures and hears of errors, submissions and the background;
    // none: pictures are files in BaseFolder.
    TDocumentHost* Host = nullptr;
    // The window the form controls live in; none: controls without windows.
    platform::FormSurface* PaintPanel = nullptr;
    // Reads this document's picture files and the built-in pictures; none:
    // images fail to load.
    platform::ImageDecoder* Decoder = nullptr;
    platform::Colour Background = platform::clWindow;
    std::unique_ptr<html::TStringBitmapList> ImageCache;
    platform::BitmapPtr BackImage;
    std::optional<std::string> BackImageName;
    std::vector<std::unique_ptr<ThtmlFormBase>> DocForms;
    std::vector<std::unique_ptr<html::TMapItem>> ClientMaps;

    // The table layout in progress (see TLayoutPass).
    TLayoutPass LayoutPass;

    html::TBuiltinPictures BuiltinPictures;

    // The folder relative pictures are read from (the page's), unless the
    // host serves them.
    std::string BaseFolder;

    // A copy for printing: sections, fonts and colours, without cache,
    // background bitmap or forms.
    static std::unique_ptr<TSectionList> Duplicate(const TSectionList& Source);

    void ApplyFonts(const std::string& AFontName, const std::string& AFixedFaceName, int Size,
                    platform::Colour Color, platform::Colour AHotSpotColor,
                    platform::Colour ABackground);
    void RefreshFonts();
    void ApplyBackColor(platform::Colour Color);
    void ApplyBackImage(const std::string& Name);
    platform::BitmapPtr FetchBackImage();
    platform::BitmapPtr FetchImage(const std::optional<std::string>& Source,
                                   std::uint8_t& Transparent, platform::BitmapPtr& Mask);
    // The built-in pictures, drawn while images are off and for an image
    // that cannot be obtained.
    platform::BitmapPtr PlaceholderImage() { return BuiltinPictures.Placeholder(Decoder); }
    platform::BitmapPtr BrokenImage() { return BuiltinPictures.Broken(Decoder); }
    void Clear();

    std::int32_t Reflow(platform::Canvas& Canvas, std::int32_t Y, int Width, int& ScrollWidth,
                        std::int32_t& NextPos) override;
    // Paints the part of the laid-out document the request asks for and
    // returns the document Y where the next printed page starts (the band's
    // bottom unless a line or table was left for that page).
    std::int32_t Draw(platform::Canvas& Canvas, const TPaintRequest& Request) const;
    // The text of the selection From (included) to To (excluded), lines
    // ended by CR LF; empty when From is not below To.
    std::u16string CopySelectedText(std::int32_t From, std::int32_t To) const;
    std::int32_t SectionTopFor(int N) const;
    TSectionBase* FindLineTop(std::int32_t Y, std::int32_t& Top, int& Index) const;
};

} // namespace layout
