#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corpus {

using Bytes = std::vector<std::uint8_t>;

struct File {
    std::string kind; // "html", "text", "png", "jpeg", "bmp"
    Bytes data;
};

// A few MB of what webs hold, the same on every run: generated pages and
// text, PNG and BMP pictures drawn here, and the JPEG photos in data/.
const std::vector<File>& files();

} // namespace corpus
