#pragma once

#include <cstdint>
#include <string>

namespace store {

// The format's three scramble constants, shared by writer and reader.
struct ScrambleKeys {
    static constexpr std::uint8_t RunningStart = 0x5A;
    static constexpr std::uint8_t FieldStart = 0xA7;
    static constexpr std::uint8_t Restart = 0x21;
};

// XORs each byte with a key that then steps up by one, wrapping from 255 to
// the restart value. Scrambling and unscrambling are the same operation.
std::uint8_t scrambleWith(std::string& text, std::uint8_t key);

// One key running through all names and option strings of a store, in
// their stored order; one object per store written or read.
class RunningScramble {
public:
    void apply(std::string& text) { key_ = scrambleWith(text, key_); }

private:
    std::uint8_t key_ = ScrambleKeys::RunningStart;
};

// Each per-entry security string starts the key afresh.
inline void FieldScramble(std::string& text) {
    scrambleWith(text, ScrambleKeys::FieldStart);
}

} // namespace store
