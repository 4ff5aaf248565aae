/*
 * Keeps decoded pictures in a list that ages and drops those not asked for, and loads pictures and
 * their transparency masks from disk. The cache holds its entries in Items and a key-to-position
 * map in Index, which is rebuilt whenever entries are removed. Loading goes from the file
 * extension to the decoder, with a GIF's own transparent colour read straight from its header
 * bytes. Failures to load come back as null pointers. A last helper turns web-style names into DOS
 * paths.
 */
#include "html/ImageCache.h"

#include "html/HtmlScanner.h"
#include "platform/ImageDecoder.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace html {

namespace {

// Larger files are not images this viewer can show; refusing them keeps a
// damaged web from exhausting memory.
constexpr std::uintmax_t MaxImageFileSize = 64u << 20;

// Yields the dot and at most four characters after it, in lower case. A dot before the last slash
// belongs to a directory, so "pics.old/logo" gives an empty string.
std::string ExtensionOf(const std::string& FileName) {
    auto slash = FileName.find_last_of("/\\");
    auto dot = FileName.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return platform::asciiLower(FileName.substr(dot, 5));
}

// Reads at most Limit bytes from the start of the file, which lets GetGIFTransparentColor fetch
// just the header part.
bool ReadFile(const std::string& FileName, std::vector<std::uint8_t>& Bytes, std::uintmax_t Limit) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(FileName, ec);
    if (ec) return false;
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return false;
    // Size the buffer by the file, not by the limit: a small image must not
    // cost the largest one's memory.
    const std::uintmax_t want = std::min(size, Limit);
    Bytes.resize(static_cast<std::size_t>(want));
    in.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(want));
    // The file may have shrunk since its size was taken, so the buffer is cut to what really
    // arrived. Such a short read sets the end and fail bits but not the bad bit, and still counts
    // as success.
    Bytes.resize(static_cast<std::size_t>(in.gcount()));
    return !in.bad();
}

} // namespace

// --- Cache -----------------------------------------------------------------

std::string TStringBitmapList::KeyFor(std::string_view Source) {
    // Trimmed as names are everywhere: of blanks and every control character.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!Source.empty() && blank(Source.front())) Source.remove_prefix(1);
    while (!Source.empty() && blank(Source.back())) Source.remove_suffix(1);
    return platform::asciiUpper(Source);
}

// Key must already have the form KeyFor gives, since nothing is trimmed or upper-cased here.
int TStringBitmapList::IndexOf(std::string_view Key) const {
    auto it = Index.find(std::string(Key));
    return it == Index.end() ? -1 : it->second;
}

// Asking for a picture resets its age, which is what keeps it in the cache. Index is not checked
// and must come from IndexOf or AddObject with no trimming in between, because removals shift
// positions.
platform::BitmapPtr TStringBitmapList::ImageAt(int Index) {
    auto& item = Items[static_cast<std::size_t>(Index)].Item;
    item.UseCount = 0;
    return item.Picture;
}

int TStringBitmapList::AddObject(std::string Key, TBitmapItem Item) {
    // A known key has its item replaced in place, so keys stay unique and positions already handed
    // out remain right.
    if (int i = IndexOf(Key); i >= 0) {
        Items[static_cast<std::size_t>(i)].Item = std::move(Item);
        return i;
    }
    // Key is copied here and moved only into the map below; moving it earlier would leave the map
    // with an emptied key.
    Items.push_back({Key, std::move(Item)});
    int i = Count() - 1;
    Index.emplace(std::move(Key), i);
    return i;
}

void TStringBitmapList::SetCacheLimit(int N) {
    // A negative limit counts as 0.
    Limit = std::max(N, 0);
    std::erase_if(Items, [&](const Entry& e) { return e.Item.UseCount > Limit; });
    Reindex();
}

// With a limit of 2, an entry at 0 survives two calls, reaching 1 and 2, and is dropped by the
// third at 3. With a limit of 0 one call empties the cache.
void TStringBitmapList::AgeAndTrim() {
    for (auto& e : Items) ++e.Item.UseCount;
    std::erase_if(Items, [&](const Entry& e) { return e.Item.UseCount > Limit; });
    Reindex();
}

void TStringBitmapList::Clear() {
    Items.clear();
    Index.clear();
}

void TStringBitmapList::Reindex() {
    Index.clear();
    for (int i = 0; i < Count(); ++i) Index.emplace(Items[static_cast<std::size_t>(i)].Key, i);
}

// --- Image files -----------------------------------------------------------

platform::BitmapPtr LoadImage(const std::string& FileName, platform::ImageDecoder* Decoder) {
    using platform::ImageFormat;
    const std::string ext = ExtensionOf(FileName);
    ImageFormat format;
    if (ext == ".bmp")
        format = ImageFormat::Bmp;
    else if (ext == ".gif")
        format = ImageFormat::Gif;
    else if (ext == ".png")
        format = ImageFormat::Png;
    else if (ext == ".jpg")
        format = ImageFormat::Jpeg;
    else
        return nullptr;
    // The format is chosen by extension alone, and without a decoder the file is not even opened.
    if (!Decoder) return nullptr;
    // Running out of memory while reading is caught here as well as decoder errors, so one bad
    // picture does not stop the caller.
    try {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(FileName, bytes, MaxImageFileSize) || bytes.empty()) return nullptr;
        return Decoder->decode(bytes, format);
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool GetGIFTransparentColor(const std::string& FileName, platform::Colour& Color) {
    std::vector<std::uint8_t> b;
    // 789 bytes cover the 13-byte header, the largest colour table of 3 * 256 bytes and the 8-byte
    // graphic control block after it.
    if (!ReadFile(FileName, b, 789)) return false;
    if (b.size() < 13 || b[4] != '9') return false;
    const std::size_t table = 13;
    // The low three bits give the table size: 7 means 2 << 7 = 256 entries, putting the next block
    // at 13 + 768 = 781.
    const std::size_t entries = std::size_t{2} << (b[10] & 7);
    const std::size_t block = table + 3 * entries;
    if (block + 6 >= b.size()) return false;
    // The transparent colour is found only when the graphic control block directly follows the
    // table and its transparency bit is set.
    if (b[block] != 0x21 || b[block + 1] != 0xF9 || !(b[block + 3] & 1)) return false;
    // Index 5, for example, has its red byte at 13 + 15 = 28.
    const std::size_t entry = table + 3 * std::size_t{b[block + 6]};
    if (entry + 2 >= b.size()) return false;
    Color = platform::rgb(b[entry], b[entry + 1], b[entry + 2]);
    return true;
}

platform::BitmapPtr MakeMask(const platform::Bitmap& Picture, bool UseColor, platform::Colour Color,
                             platform::ImageDecoder* Decoder) {
    // Without a given colour, the bottom-left pixel is taken as background. Both sides of the
    // comparison are cut to 24 bits so the top byte cannot spoil a match. In the mask built here,
    // white marks the transparent pixels.
    const platform::Colour key =
        (UseColor ? Color : Picture.pixel(0, Picture.height() - 1)) & 0xFFFFFF;
    if (Decoder) return Decoder->makeMask(Picture, key);
    auto mask = std::make_shared<platform::PixelBitmap>(Picture.width(), Picture.height(), 0, true);
    for (int y = 0; y < Picture.height(); ++y)
        for (int x = 0; x < Picture.width(); ++x)
            if ((Picture.pixel(x, y) & 0xFFFFFF) == key) mask->setPixel(x, y, 0xFFFFFF);
    return mask;
}

platform::BitmapPtr LoadImageFile(const std::string& FileName, platform::ImageDecoder* Decoder,
                                  std::uint8_t& TransparentMode, platform::BitmapPtr& Mask) {
    Mask = nullptr;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return nullptr;
    platform::Colour colour = 0;
    // A colour declared by the GIF overrides the mode passed in, even tmNone, and the caller sees
    // the change.
    if (ExtensionOf(FileName) == ".gif" && GetGIFTransparentColor(FileName, colour))
        TransparentMode = tmKnown;
    auto picture = LoadImage(FileName, Decoder);
    if (picture && TransparentMode != tmNone)
        Mask = MakeMask(*picture, TransparentMode == tmKnown, colour, Decoder);
    return picture;
}

void DrawTransparent(platform::Canvas& Canvas, const platform::Bitmap& Picture,
                     const platform::Bitmap& Mask, int X, int Y, int W, int H) {
    if (Canvas.isMonochrome()) return;
    // The rectangle takes corners, not a size: 30 by 40 at (10, 20) becomes 10, 20, 40, 60.
    Canvas.drawMasked(Picture, Mask, platform::Rect{X, Y, X + W, Y + H});
}

// --- Names -----------------------------------------------------------------

std::string WebToDosPath(std::string Name) {
    // Drops the "l", so "page.html" becomes "page.htm". This happens before the slash test, so
    // bare names are shortened too but otherwise keep their case.
    if (auto p = Name.find(".html"); p != std::string::npos) Name.erase(p + 4, 1);
    if (Name.find('/') == std::string::npos) return Name;
    Name = platform::asciiLower(Name);
    if (auto p = Name.find("file:///"); p != std::string::npos)
        Name.erase(p, 8);
    else if (auto q = Name.find("file://"); q != std::string::npos)
        Name.erase(q, 7);
    std::replace(Name.begin(), Name.end(), '|', ':');
    std::replace(Name.begin(), Name.end(), '/', '\\');
    return Name;
}

} // namespace html
