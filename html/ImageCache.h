#pragma once

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class ImageDecoder;
}

namespace html {

// A list that owns its items: clearing or destroying it destroys them.
template <class T> using TFreeList = std::vector<std::unique_ptr<T>>;

// How an image is made transparent.
inline constexpr std::uint8_t tmNone = 0;
inline constexpr std::uint8_t tmRequested = 1; // TRANSP: mask from the bottom-left pixel
inline constexpr std::uint8_t tmKnown = 2;     // colour known from the image or the host

// One cached image.
struct TBitmapItem {
    std::uint16_t UseCount = 0; // document loads since last use
    std::uint8_t TransparentMode = tmNone;
    platform::BitmapPtr Picture;
    platform::BitmapPtr Mask; // null when opaque
};

// The image cache of a document, keyed by the upper-cased, trimmed name.
// An image survives as long as it is used at least once every CacheLimit
// document loads.
class TStringBitmapList {
public:
    static std::string KeyFor(std::string_view Source);

    int Count() const { return static_cast<int>(Items.size()); }
    // -1 when absent. Key as made by KeyFor.
    int IndexOf(std::string_view Key) const;
    const std::string& KeyAt(int Index) const { return Items[Index].Key; }
    // The item itself (its mask may be filled in later); does not count as use.
    TBitmapItem& ItemAt(int Index) { return Items[Index].Item; }
    // The picture, marking the item as just used.
    platform::BitmapPtr ImageAt(int Index);
    // Adds or replaces the entry under Key; returns its index.
    int AddObject(std::string Key, TBitmapItem Item);

    int CacheLimit() const { return Limit; }
    void SetCacheLimit(int N);
    // Called before every document load.
    void AgeAndTrim();
    void Clear();

private:
    struct Entry {
        std::string Key;
        TBitmapItem Item;
    };
    std::vector<Entry> Items;
    std::unordered_map<std::string, int> Index;
    int Limit = 4;

    void Reindex();
};

// The image of a file by its extension (".bmp", ".gif", ".png", ".jpg")
// as Decoder reads it, or null. Unreadable and unknown files fail silently,
// and so does every file without a decoder.
platform::BitmapPtr LoadImage(const std::string& FileName, platform::ImageDecoder* Decoder);
// As LoadImage, with the mask wanted by TransparentMode (tmRequested on
// entry asks for one; a transparent GIF sets tmKnown).
platform::BitmapPtr LoadImageFile(const std::string& FileName, platform::ImageDecoder* Decoder,
                                  std::uint8_t& TransparentMode, platform::BitmapPtr& Mask);
// The transparent colour of a GIF89a whose first block is a graphic control
// extension, as 0x00BBGGRR.
bool GetGIFTransparentColor(const std::string& FileName, platform::Colour& Color);
// One-bit mask: the key colour (Color, or the bottom-left pixel when not
// UseColor) becomes white. Made by Decoder, or as a plain bitmap without one.
platform::BitmapPtr MakeMask(const platform::Bitmap& Picture, bool UseColor, platform::Colour Color,
                             platform::ImageDecoder* Decoder);
// The picture stretched to the rectangle through its mask; nothing on a
// monochrome surface.
void DrawTransparent(platform::Canvas& Canvas, const platform::Bitmap& Picture,
                     const platform::Bitmap& Mask, int X, int Y, int W, int H);

// Link name to a file name: ".html" to ".htm", URL slashes to backslashes.
std::string WebToDosPath(std::string Name);

} // namespace html
