/*
 * XORs a string in place and returns the next key, so callers can continue across strings.
 */
#include "store/Scramble.h"

namespace store {

std::uint8_t scrambleWith(std::string& text, std::uint8_t key) {
    for (char& c : text) {
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ key);
        key = key == 255 ? ScrambleKeys::Restart : static_cast<std::uint8_t>(key + 1);
    }
    return key;
}

} // namespace store
