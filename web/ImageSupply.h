#pragma once

#include "platform/Bitmap.h"
#include "platform/ImageDecoder.h"
#include "store/WebReader.h"

#include <cstdint>
#include <string>

namespace web {

// An image found for the viewer: the picture (null when none could be read)
// and its transparent colour (-1 for none).
struct SuppliedImage {
    platform::BitmapPtr bitmap;
    std::int32_t color = -1;
};

// An image file on disk as decoder reads it; GIFs bring their transparent
// colour.
SuppliedImage ImageFromDisk(const std::string& fileName, platform::ImageDecoder* decoder);

// The store name of an image of a page in a compiled web: the directory of
// the link just followed, else of the current page, in front of the name.
std::string WebImageName(const std::string& fullName, const std::string& hotSpotURL,
                         const std::string& currentPage);

// The stored image decoded by decoder straight from its expanded bytes,
// with the entry's transparent colour.
SuppliedImage ImageFromStore(store::WebReader& web, int index, platform::ImageDecoder* decoder);

} // namespace web
