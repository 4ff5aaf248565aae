/*
 * Turns the runtime's header and index into bytes and back, and finds where the launcher in front
 * of them ends. The writers append fields through put, and the readers take them in the same order
 * through Reader, which checks the remaining length before each step. A field added or moved on
 * one side must be matched on the other. Damaged input ends in a RuntimeError.
 */
#include "portable/RuntimeArchive.h"

#include <cstring>

namespace portable {

namespace {

// Shifting takes the low byte first whatever the machine's own byte order: a 16-bit 0x0102 is
// written as 02 01.
template <typename T> void put(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

// Reads little-endian fields, refusing to run past the end.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t size) : p_(p), end_(p + size) {}
    template <typename T> T get() {
        need(sizeof(T));
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= std::uint64_t(p_[i]) << (8 * i);
        p_ += sizeof(T);
        return static_cast<T>(v);
    }
    void bytes(void* out, std::size_t n) {
        need(n);
        std::memcpy(out, p_, n);
        p_ += n;
    }
    bool atEnd() const { return p_ == end_; }

private:
    void need(std::size_t n) const {
        // Compares with the bytes left instead of advancing the pointer first, so a huge n cannot
        // carry it past the buffer.
        if (static_cast<std::size_t>(end_ - p_) < n)
            throw RuntimeError("the runtime's index is cut short");
    }
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Looks at each part between slashes, refusing "lib/../x" for its ".." and "lib//x" for its empty
// part. The loop also runs when start equals the size, which catches the empty part after a
// trailing slash, as in "lib/".
bool staysInside(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    // A NUL would cut the path short once it is handed to the system as a C string.
    return path.find('\0') == std::string::npos;
}

} // namespace

std::string writeHeader(const RuntimeHeader& header) {
    std::string out(RuntimeMagic, sizeof RuntimeMagic);
    put(out, header.indexSize);
    out.append(reinterpret_cast<const char*>(header.indexHash.data()), header.indexHash.size());
    return out;
}

RuntimeHeader readHeader(const std::uint8_t* bytes) {
    if (std::memcmp(bytes, RuntimeMagic, sizeof RuntimeMagic) != 0)
        throw RuntimeError("this file carries no runtime");
    // Of the header's 48 bytes, 40 remain after the magic: 8 for the size and 32 for the hash.
    Reader in(bytes + sizeof RuntimeMagic, RuntimeHeaderSize - sizeof RuntimeMagic);
    RuntimeHeader header;
    header.indexSize = in.get<std::uint64_t>();
    in.bytes(header.indexHash.data(), header.indexHash.size());
    return header;
}

std::string writeIndex(const std::vector<RuntimeFile>& files) {
    std::string out;
    put(out, static_cast<std::uint32_t>(files.size()));
    for (const RuntimeFile& f : files) {
        put(out, static_cast<std::uint16_t>(f.path.size()));
        out += f.path;
        put(out, f.mode);
        put(out, f.size);
        put(out, f.packedSize);
        out.append(reinterpret_cast<const char*>(f.hash.data()), f.hash.size());
    }
    return out;
}

std::vector<RuntimeFile> readIndex(const std::uint8_t* bytes, std::size_t size) {
    Reader in(bytes, size);
    const auto count = in.get<std::uint32_t>();
    std::vector<RuntimeFile> files;
    // Nothing is reserved from count, which is only a claim; one that is too large runs into the
    // Reader's length check.
    for (std::uint32_t i = 0; i < count; ++i) {
        RuntimeFile f;
        f.path.resize(in.get<std::uint16_t>());
        in.bytes(f.path.data(), f.path.size());
        if (!staysInside(f.path)) throw RuntimeError("the runtime names a file outside itself");
        // The mask drops set-user-ID and similar bits and write access for group and others: 04777
        // becomes 0755.
        f.mode = in.get<std::uint32_t>() & 0755;
        f.size = in.get<std::uint64_t>();
        f.packedSize = in.get<std::uint64_t>();
        in.bytes(f.hash.data(), f.hash.size());
        files.push_back(std::move(f));
    }
    if (!in.atEnd()) throw RuntimeError("the runtime's index has bytes after its last file");
    return files;
}

std::string runtimeId(const RuntimeHeader& header) {
    return Sha256::hex(header.indexHash).substr(0, 16);
}

std::uint64_t elfImageSize(const std::uint8_t* header) {
    // Byte 4 is the ELF class, 2 for 64 bits, and byte 5 the byte order, 1 for little-endian.
    if (std::memcmp(header,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        header[4] != 2 || header[5] != 1)
        throw RuntimeError("the launcher is no 64-bit little-endian ELF file");
    Reader in(header + 0x28, 64 - 0x28);
    const auto sectionTable = in.get<std::uint64_t>(); // e_shoff
    // The fields in between are read only to move the Reader on to the entry size and count.
    in.get<std::uint32_t>();                           // e_flags
    in.get<std::uint16_t>();                           // e_ehsize
    in.get<std::uint16_t>();                           // e_phentsize
    in.get<std::uint16_t>();                           // e_phnum
    const auto entrySize = in.get<std::uint16_t>();    // e_shentsize
    const auto entries = in.get<std::uint16_t>();      // e_shnum
    // A table at 900,000 with 30 entries of 64 bytes ends at 901,920. Widening first keeps the
    // product of two 16-bit values from overflowing int.
    return sectionTable + std::uint64_t(entrySize) * entries;
}

} // namespace portable
