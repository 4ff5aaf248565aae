#pragma once

#include "layout/PaintRequest.h"

#include <cstdint>

namespace testsupport {

// A paint of a window Width x Height over a document scrolled to ScrollTop,
// nothing selected.
inline layout::TPaintRequest Window(int Width, int Height, std::int32_t ScrollTop = 0,
                                    bool Printing = false) {
    layout::TPaintRequest Request;
    Request.Band = {0, 0, Width, Height};
    Request.ScrollTop = ScrollTop;
    Request.VisibleWidth = Width;
    Request.Printing = Printing;
    return Request;
}

} // namespace testsupport
