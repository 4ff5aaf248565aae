#pragma once

#include <cstdint>

namespace layout {

// How the lines of a paragraph or a table stand between the margins.
enum class TJustify : std::uint8_t { Left = 1, Centre = 2, Right = 3 };

// Where the content of a table cell stands in its height.
enum class TVAlign : std::uint8_t { Top = 0, Middle = 1, Bottom = 2 };

} // namespace layout
