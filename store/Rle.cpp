/*
 * Shortens repeated bytes in a stream and restores them. The encoder writes the first byte of a
 * run at once, then counts the rest until another byte, the count limit or the end of input closes
 * the run. The decoder keeps the byte before a count so that it can repeat it.
 */
#include "store/Rle.h"

namespace store {

namespace {

constexpr std::uint8_t Escape = 0x94;
constexpr int LongestRun = 255;

void putLiteral(BlockWriter& out, std::uint8_t b) {
    out.put(b);
    if (b == Escape) out.put(0);
}

// The run's first byte is already written, so a run of 2 costs one more plain byte and a longer
// run two: aaaa becomes a, 0x94, 4.
void closeRun(BlockWriter& out, std::uint8_t last, int count) {
    if (count == 2) {
        out.put(last);
    } else {
        out.put(Escape);
        out.put(static_cast<std::uint8_t>(count));
    }
}

} // namespace

void rleEncode(BlockReader& in, BlockWriter& out) {
    int last = -1;
    int run = 0; // 0 when no run is open
    for (int c; (c = in.get()) >= 0;) {
        std::uint8_t b = static_cast<std::uint8_t>(c);
        if (run > 0) {
            if (c == last && run < LongestRun) {
                ++run;
                continue;
            }
            closeRun(out, static_cast<std::uint8_t>(last), run);
            run = 0;
            putLiteral(out, b);
        } else if (c == last && b != Escape) {
            run = 2;
        } else {
            // Repeated escape bytes land here too, because they never open a run.
            putLiteral(out, b);
        }
        last = c;
    }
    if (run > 0) closeRun(out, static_cast<std::uint8_t>(last), run);
}

bool rleDecode(BlockReader& in, BlockWriter& out, std::int64_t size) {
    std::uint8_t last = 0;
    std::int64_t done = 0;
    while (done < size) {
        int c = in.get();
        if (c < 0) return false;
        if (c != Escape) {
            last = static_cast<std::uint8_t>(c);
            out.put(last);
            ++done;
            continue;
        }
        int n = in.get();
        if (n < 0) return false;
        if (n == 0) {
            out.put(Escape);
            ++done;
        } else {
            for (int i = 1; i < n && done < size; ++i, ++done) out.put(last);
        }
        last = Escape;
    }
    return true;
}

std::int64_t rleExpansionBound(std::int64_t codedBytes) {
    // A pair of coded bytes adds at most 254 bytes, so 3 coded bytes give the bound 254 + 3 = 257.
    return codedBytes / 2 * (LongestRun - 1) + codedBytes;
}

} // namespace store
