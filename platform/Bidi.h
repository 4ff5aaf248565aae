#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The bidirectional character types of Unicode's algorithm (UAX #9) that
// matter without explicit embeddings: the embedding and isolate controls
// are taken as BN, which the resolution ignores.
enum class BidiClass : std::uint8_t { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON };

// A run of one embedding level, in logical positions.
struct BidiRun {
    std::size_t Start = 0, Length = 0;
    std::uint8_t Level = 0; // odd: right to left
    bool RightToLeft() const { return Level & 1; }
};

// The text needs no reordering when it is left to right: no character of a
// right-to-left script, mark or number can stand in it. Most text is
// answered by its first test.
bool mayNeedBidi(std::u16string_view Text);

// The resolved levels of one line (rules W1 to W7, N1, N2, I1, I2 and L1
// for the white space at its end) for the paragraph direction given.
std::vector<std::uint8_t> bidiLevels(const std::vector<BidiClass>& Classes, bool RightToLeft);

// The line's runs of one level in the order they stand on the screen from
// left to right (rule L2).
std::vector<BidiRun> visualRuns(const std::vector<std::uint8_t>& Levels);

// The type of a character from coarse ranges of the Unicode data: Hebrew
// and the other right-to-left blocks, Arabic letters and digits, European
// digits and their separators, white space; every other letter is L and
// every other symbol ON. The Qt canvas asks Qt instead.
BidiClass coarseBidiClass(char32_t C);

} // namespace platform
