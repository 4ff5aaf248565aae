#pragma once

#include <cstdint>

namespace layout {

// The table layout in progress in one document. Nested tables measure their
// cells again inside every enclosing table's measurement, so results are
// remembered per outermost table layout (an epoch): within one, content,
// fonts and canvas do not change.
struct TLayoutPass {
    int Depth = 0;           // tables being laid out, the outermost included
    std::uint64_t Count = 0; // outermost table layouts so far
    int Measuring = 0;       // inside a cell's height-only pass

    // The epoch in force; 0 outside a table layout, when nothing is kept.
    std::uint64_t Epoch() const { return Depth ? Count : 0; }
};

} // namespace layout
