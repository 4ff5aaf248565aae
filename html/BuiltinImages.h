#pragma once

#include <cstddef>
#include <cstdint>

namespace html {

// The built-in pictures as 16-colour BMP files (resources/images/).
extern const std::uint8_t PlaceholderBmp[];
extern const std::size_t PlaceholderBmpSize;
extern const std::uint8_t BrokenBmp[];
extern const std::size_t BrokenBmpSize;

} // namespace html
