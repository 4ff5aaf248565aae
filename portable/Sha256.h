#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace portable {

// SHA-256, for naming a runtime by its contents and checking an unpacked
// copy against it. Plain code: the launcher is static and links no crypto
// library.
class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    void update(const void* data, std::size_t size);
    Digest finish();

    static Digest of(const void* data, std::size_t size);
    static std::string hex(const Digest& digest);

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

} // namespace portable
