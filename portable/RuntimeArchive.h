#pragma once

#include "portable/Sha256.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The runtime a portable web carries, as the packer writes it after the
// launcher and the launcher reads it back:
//
//   header  "QPRUNTM1", uint64 index size, SHA-256 of the index
//   index   uint32 count, then per file: uint16 length and path (relative,
//           "/" between parts), uint32 mode, uint64 size, uint64 packed
//           size, SHA-256 of the file's bytes
//   data    each file's xz stream, in index order
//
// Integers are little-endian. The index's hash names the runtime: two webs
// with the same files share one unpacked copy.
namespace portable {

struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr char RuntimeMagic[8] = {'Q', 'P', 'R', 'U', 'N', 'T', 'M', '1'};
inline constexpr std::size_t RuntimeHeaderSize = 8 + 8 + 32;

struct RuntimeFile {
    std::string path;
    std::uint32_t mode = 0644;
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    Sha256::Digest hash{};
};

struct RuntimeHeader {
    std::uint64_t indexSize = 0;
    Sha256::Digest indexHash{};
};

std::string writeHeader(const RuntimeHeader& header);
RuntimeHeader readHeader(const std::uint8_t* bytes); // RuntimeHeaderSize bytes

std::string writeIndex(const std::vector<RuntimeFile>& files);
// Refuses an index that does not parse, or a path that would leave the
// runtime's folder.
std::vector<RuntimeFile> readIndex(const std::uint8_t* bytes, std::size_t size);

// The runtime's name in the cache: 16 hex digits of the index's hash.
std::string runtimeId(const RuntimeHeader& header);

// Where an ELF image of 64 bits ends: its section header table is the last
// thing the linker writes. `header` holds the first 64 bytes of the file.
std::uint64_t elfImageSize(const std::uint8_t* header);

} // namespace portable
