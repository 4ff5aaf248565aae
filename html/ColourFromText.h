#pragma once

#include "platform/Colour.h"

#include <string_view>

namespace html {

// Reads a colour attribute: one of the 16 colour names, or a hexadecimal
// RRGGBB with an optional "#". On failure Result is left untouched so the
// caller keeps its previous colour. The palette flag is the caller's to add.
bool ColourFromText(std::string_view Text, platform::Colour& Result);

} // namespace html
