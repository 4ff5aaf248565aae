#pragma once

#include "layout/DocumentHost.h"
#include "layout/FormControlBase.h"

#include "html/BuiltinPictures.h"
#include "platform/Bitmap.h"
#include "platform/Colour.h"
#include "platform/LocalPath.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FormSurface;
class ImageDecoder;
} // namespace platform

namespace html {
class TStringBitmapList;
class TMapItem;
} // namespace html

namespace layout {

// What belongs to a whole page beside its sections: the settings its fonts
// and pictures follow, its pictures and maps, its forms and its host. Every
// section reads it; the sections themselves live in the document
// (TSectionList), which builds on it.
class TDocumentState {
public:
    explicit TDocumentState(TDocumentHost* AHost = nullptr,
                            platform::FormSurface* APaintPanel = nullptr);
    TDocumentState(const TDocumentState&) = delete;
    TDocumentState& operator=(const TDocumentState&) = delete;
    virtual ~TDocumentState();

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

    html::TBuiltinPictures BuiltinPictures;

    // The folder relative pictures are read from (the page's), unless the
    // host serves them, and the folders listed to find them (see LocalNames).
    std::string BaseFolder;
    platform::LocalNames DiskNames;

    void ApplyBackColor(platform::Colour Color);
    void ApplyBackImage(const std::string& Name);
    platform::BitmapPtr FetchBackImage();
    platform::BitmapPtr FetchImage(const std::optional<std::string>& Source,
                                   std::uint8_t& Transparent, platform::BitmapPtr& Mask);
    // The built-in pictures, drawn while images are off and for an image
    // that cannot be obtained.
    platform::BitmapPtr PlaceholderImage() { return BuiltinPictures.Placeholder(Decoder); }
    platform::BitmapPtr BrokenImage() { return BuiltinPictures.Broken(Decoder); }
};

} // namespace layout
