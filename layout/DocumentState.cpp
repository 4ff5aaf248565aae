/*
 * Finds the pictures of a page and keeps its background colour and picture. A picture is looked
 * for in the cache first, then at the host, then as a file under BaseFolder, and a picture that
 * was found goes into the cache under a key made from its source name. The background picture
 * takes the same path, but only when it is first asked for.
 */
#include "layout/DocumentState.h"

#include "html/ClientMaps.h"
#include "html/ImageCache.h"


#include <algorithm>

namespace layout {

TDocumentState::TDocumentState(TDocumentHost* AHost, platform::FormSurface* APaintPanel)
    : Host(AHost), PaintPanel(APaintPanel),
      ImageCache(std::make_unique<html::TStringBitmapList>()) {}

TDocumentState::~TDocumentState() = default;

void TDocumentState::ApplyBackColor(platform::Colour Color) {
    Background = Color;
    if (Host) Host->BackgroundChanged(Color);
}

void TDocumentState::ApplyBackImage(const std::string& Name) {
    BackImage.reset();
    BackImageName = Name;
}

// The name is dropped after one attempt, so a background that fails to load is not tried again on
// each call. While ImagesShown is off the name stays, and the picture is fetched once images are
// back on.
platform::BitmapPtr TDocumentState::FetchBackImage() {
    if (ImagesShown && BackImageName && !BackImage) {
        std::uint8_t Transparent = 0;
        platform::BitmapPtr Mask;
        BackImage = FetchImage(BackImageName, Transparent, Mask);
        BackImageName.reset();
    }
    return BackImage;
}

// Transparent works both ways: the caller passes 1 to ask for a mask, and gets 2 back when the
// picture brings its own transparent colour.
platform::BitmapPtr TDocumentState::FetchImage(const std::optional<std::string>& Source,
                                               std::uint8_t& Transparent,
                                               platform::BitmapPtr& Mask) {
    Mask.reset();
    if (!Source) return nullptr;
    const std::string Key = html::TStringBitmapList::KeyFor(*Source);
    if (ImageCache) {
        if (int I = ImageCache->IndexOf(Key); I >= 0) {
            platform::BitmapPtr Picture = ImageCache->ImageAt(I);
            html::TBitmapItem& Item = ImageCache->ItemAt(I);
            if (Item.TransparentMode == html::tmKnown) {
                // A cached picture that was first fetched without a mask gets one here when the
                // caller passes 1; the mask stays in the entry for later calls.
                Transparent = 2;
            } else if (Transparent == 1 && !Item.Mask && Picture) {
                Item.Mask = html::MakeMask(*Picture, false, 0, Decoder);
                Item.TransparentMode = html::tmRequested;
            }
            Mask = Item.Mask;
            return Picture;
        }
    }
    std::optional<TDocumentHost::TImage> Served = Host ? Host->ImageFor(*Source) : std::nullopt;
    if (!Served) {
        // Webs written for DOS name their pictures with backslashes and in
        // any case.
        std::string File = *Source;
        std::replace(File.begin(), File.end(), '\\', '/');
        // With BaseFolder "/web", "img\a.gif" becomes "/web/img/a.gif"; a name that starts with a
        // slash is left alone.
        if (!BaseFolder.empty() && (File.empty() || File[0] != '/')) File = BaseFolder + "/" + File;
        Served = TDocumentHost::TImage{nullptr, -1, DiskNames.path(File)};
    }
    platform::BitmapPtr Picture = Served->Bitmap;
    if (Picture) {
        if (Served->Transparent != -1) {
            Mask = html::MakeMask(*Picture, true, Served->Transparent, Decoder);
            Transparent = 2;
        } else if (Transparent == 1) {
            Mask = html::MakeMask(*Picture, false, 0, Decoder);
        }
    } else if (!Served->File.empty()) {
        std::uint8_t Mode = Transparent == 1 ? html::tmRequested : html::tmNone;
        Picture = html::LoadImageFile(Served->File, Decoder, Mode, Mask);
        if (Mode == html::tmKnown) Transparent = 2;
    }
    // Failures are not cached, so the next call for that name searches again.
    if (Picture && ImageCache) {
        html::TBitmapItem Item;
        Item.Picture = Picture;
        Item.Mask = Mask;
        Item.TransparentMode =
            !Mask ? html::tmNone : (Transparent == 2 ? html::tmKnown : html::tmRequested);
        ImageCache->AddObject(Key, std::move(Item));
    }
    return Picture;
}

} // namespace layout
