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

// A web of about `bytes` bytes, fresh content in every file (pages, BMP and
// PNG pictures), the same for a given seed.
std::vector<File> web(std::size_t bytes, unsigned seed = 2026);

} // namespace corpus
