#pragma once

#include <atomic>
#include <cstdint>

namespace layout {

// The table layout in progress on this thread. Nested tables measure their
// cells again inside every enclosing table's measurement, so results are
// remembered per outermost table layout (an epoch): within one, content,
// fonts and canvas do not change. Epochs are drawn from one counter for all
// threads, so a cell never takes what another layout remembered.
struct TLayoutPass {
    int Depth = 0;           // tables being laid out, the outermost included
    std::uint64_t Count = 0; // the epoch of the outermost layout
    int Measuring = 0;       // inside a cell's height-only pass

    // The epoch in force; 0 outside a table layout, when nothing is kept.
    std::uint64_t Epoch() const { return Depth ? Count : 0; }
    // A table's layout starts (an outermost one takes a new epoch) and ends.
    void Enter() {
        static std::atomic<std::uint64_t> Last{0};
        if (Depth++ == 0) Count = ++Last;
    }
    void Leave() { --Depth; }

    static TLayoutPass& Current() {
        thread_local TLayoutPass Pass;
        return Pass;
    }
};

} // namespace layout
