/*
 * Supplies pictures with their transparent colour, either from a file on disk or from an entry of
 * a compiled web. WebImageName builds the name of a picture relative to the page that refers to
 * it.
 */
#include "web/ImageSupply.h"

#include "html/ImageCache.h"
#include "platform/ImageDecoder.h"
#include "platform/TextCase.h"
#include "web/PageLookup.h"

#include <algorithm>
#include <optional>

namespace web {

namespace {

// The extension must be given in upper case. The length test comes first because a shorter name
// would make the start position wrap around. For a.gif and .GIF the last four characters are
// compared, from position 1.
bool hasExtension(const std::string& name, std::string_view upperExt) {
    return name.size() >= upperExt.size() &&
           platform::asciiUpper(name.substr(name.size() - upperExt.size())) == upperExt;
}

// The compiler may have turned a GIF into a bitmap, so the bytes decide the
// format, not the stored name.
std::optional<platform::ImageFormat> sniffFormat(const std::vector<std::uint8_t>& b) {
    // The size test keeps the comparison inside short data. The cast is needed where char is
    // signed: 0x89 would otherwise be negative and never match the byte.
    auto starts = [&](std::string_view magic) {
        return b.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), b.begin(),
                          [](char m, std::uint8_t c) { return static_cast<std::uint8_t>(m) == c; });
    };
    if (starts("BM")) return platform::ImageFormat::Bmp;
    if (starts("GIF8")) return platform::ImageFormat::Gif;
    if (starts("\x89PNG")) return platform::ImageFormat::Png;
    if (starts("\xFF\xD8")) return platform::ImageFormat::Jpeg;
    return std::nullopt;
}

std::string dirOfLink(const std::string& link) {
    const std::string dos = html::WebToDosPath(link);
    const auto sep = dos.find_last_of('\\');
    // Keeps the trailing backslash so a name can be appended directly: docs\a.htm gives docs\, and
    // a name without a folder gives an empty string.
    return sep == std::string::npos ? std::string() : dos.substr(0, sep + 1);
}

} // namespace

SuppliedImage ImageFromDisk(const std::string& fileName, platform::ImageDecoder* decoder) {
    SuppliedImage image;
    image.bitmap = html::LoadImage(fileName, decoder);
    platform::Colour colour = 0;
    // The file is asked for its transparent colour only once it has loaded and is named as a GIF;
    // otherwise color keeps its default.
    if (image.bitmap && hasExtension(fileName, ".GIF") &&
        html::GetGIFTransparentColor(fileName, colour))
        image.color = static_cast<std::int32_t>(colour);
    return image;
}

std::string WebImageName(const std::string& fullName, const std::string& hotSpotURL,
                         const std::string& currentPage) {
    std::string dir = dirOfLink(hotSpotURL);
    // The hot spot's folder wins; the current page's folder is used only when the link has none.
    if (dir.empty()) dir = dirOfLink(currentPage);
    return dir + fullName;
}

SuppliedImage ImageFromStore(store::WebReader& web, int index, platform::ImageDecoder* decoder) {
    SuppliedImage image;
    image.color = web.directory()[index].def.TransparentColor;
    platform::MemoryStream bytes;
    web.ExpandEntry(index, bytes);
    const auto format = sniffFormat(bytes.bytes());
    // Without a decoder or a recognised format the bitmap stays unset, while the colour from the
    // directory is still returned.
    if (decoder && format) image.bitmap = decoder->decode(bytes.bytes(), *format);
    return image;
}

} // namespace web
