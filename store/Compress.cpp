/*
 * Writes and reads one compressed block: a header, then data coded as RLE, LZH or by a caller's
 * event, or the bare source bytes when coding gains nothing. CompressStream writes the header
 * twice, because the checksum is known only once the source has been coded. ExpandStream picks the
 * decoder from the header's id and compares checksums last; input that does not begin with the
 * magic bytes is copied through as it is. ExpandedSize reads the same header to predict the output
 * without expanding.
 */
#include "store/Compress.h"

#include "store/BlockIO.h"
#include "store/Lzh.h"
#include "store/Rle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace store {

namespace {

constexpr std::array<std::uint8_t, 5> Magic = {'W', 'R', 'A', 'X', 0x1a};
// Indexed by CompressMethod, so the order must follow that enum.
constexpr const char* MethodIds[] = {"NON", "RLE", "LZH", "CUS"};

struct Header {
    std::string id;
    std::int32_t size = 0;
    std::uint8_t archiveType = 0;
    std::uint32_t checksum = 0;
};

void putLE32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getLE32(const std::uint8_t* p) {
    // The top byte is widened before its shift: as an int, 0x80 or more would run into the sign
    // bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Magic sits at 0, id at 5, size at 8, archive type at 12 and checksum at 13; bytes 17 to 20 stay
// zero. A longer id is cut to three characters, a shorter one padded with zeros.
std::array<std::uint8_t, TCompress::HeaderSize> encodeHeader(const Header& h) {
    std::array<std::uint8_t, TCompress::HeaderSize> b{};
    std::memcpy(b.data(), Magic.data(), Magic.size());
    std::memcpy(b.data() + 5, h.id.data(), std::min<std::size_t>(h.id.size(), 3));
    putLE32(b.data() + 8, static_cast<std::uint32_t>(h.size));
    b[12] = h.archiveType;
    putLE32(b.data() + 13, h.checksum);
    return b;
}

Header decodeHeader(const std::array<std::uint8_t, TCompress::HeaderSize>& b) {
    Header h;
    h.id.assign(reinterpret_cast<const char*>(b.data() + 5), 3);
    // Stored values from 0x80000000 up turn negative here; ExpandedSize clamps them to 0 and
    // ExpandStream runs neither built-in decoder on them.
    h.size = static_cast<std::int32_t>(getLE32(b.data() + 8));
    h.archiveType = b[12];
    h.checksum = getLE32(b.data() + 13);
    return h;
}

// Sizes a memory target for the expected output at once, and cuts it back to
// what was really written when expansion stops early.
class TargetSizer {
public:
    TargetSizer(platform::Stream& target, std::int64_t expected)
        : memory_(dynamic_cast<platform::MemoryStream*>(&target)), original_(target.size()) {
        // With 100 bytes in the target, position 100 and 50 expected, it grows to 150. A target
        // that is not a MemoryStream gives a null pointer and is left alone.
        if (memory_ && expected > 0 && memory_->position() + expected > original_) {
            memory_->truncate(memory_->position() + expected);
            grown_ = true;
        }
    }
    ~TargetSizer() {
        // If only 20 of those 50 bytes came, this cuts to 120; the maximum keeps old bytes lying
        // beyond the new output.
        if (grown_) memory_->truncate(std::max(original_, memory_->position()));
    }
    TargetSizer(const TargetSizer&) = delete;
    TargetSizer& operator=(const TargetSizer&) = delete;

private:
    platform::MemoryStream* memory_;
    std::int64_t original_;
    bool grown_ = false;
};

} // namespace

void TCompress::CompressStream(platform::Stream& target, platform::Stream& source, int method) {
    if (method == cmCustom && !OnCompress) method = cmStored;
    if (method < cmStored || method > cmCustom) throw EUnrecognizedCompressionMethod();
    std::int64_t start = target.position();
    source.seek(0);
    std::int64_t size = source.size();
    // The header holds the size as a signed 32-bit number; the check comes before anything is
    // written.
    if (size > INT32_MAX) throw platform::Exception("File too large for a compressed block");
    if (method == cmStored) {
        platform::copyStream(source, target, size);
        return;
    }
    Header header{MethodIds[method], static_cast<std::int32_t>(size), 0, 0};
    // Holds the header's place with a zero checksum until the real one is known.
    target.write(encodeHeader(header));
    CodingHooks hooks{OnYield, OnShowProgress};
    std::int64_t coded;
    if (method == cmCustom) {
        std::int64_t outputSize = 0;
        OnCompress(target, source, header.id, outputSize, header.checksum);
        // Measured from the target's position, so the handler must leave it at the end of its
        // output.
        coded = target.position() - start - HeaderSize;
    } else {
        BlockReader in(source, size, hooks);
        BlockWriter out(target, hooks);
        if (method == cmLZH) {
            lzhEncode(in, out);
        } else {
            rleEncode(in, out);
        }
        // Buffered bytes must reach the target before its position is taken and the header
        // rewritten.
        out.flush();
        coded = out.written();
        // Taken over the uncoded bytes, so expansion can compare it with the checksum of its own
        // output.
        header.checksum = in.checksum();
    }
    // For a 100-byte source, 79 coded bytes make exactly 100 and are kept; 80 would make 101, so
    // the block is dropped and the source copied bare.
    if (HeaderSize + coded > size) {
        target.truncate(start);
        target.seek(start);
        source.seek(0);
        platform::copyStream(source, target, size);
        return;
    }
    std::int64_t end = target.position();
    target.seek(start);
    target.write(encodeHeader(header));
    // Back to the end, so that a following write appends instead of overwriting coded data.
    target.seek(end);
}

std::int64_t TCompress::ExpandedSize(std::span<const std::uint8_t> block) {
    const auto size = static_cast<std::int64_t>(block.size());
    // The same test as in ExpandStream: a block no longer than a header counts as bare data.
    if (size <= HeaderSize || std::memcmp(block.data(), Magic.data(), Magic.size()) != 0)
        return size;
    std::array<std::uint8_t, HeaderSize> raw{};
    std::memcpy(raw.data(), block.data(), HeaderSize);
    const Header header = decodeHeader(raw);
    const std::int64_t coded = size - HeaderSize;
    if (header.id == "NON") return coded;
    if (header.id != "LZH" && header.id != "RLE") return 0;
    const std::int64_t bound =
        header.id == "LZH" ? lzhExpansionBound(coded) : rleExpansionBound(coded);
    // For 100 coded LZH bytes the bound is 100 * 8 / 10 * 60 + 60 = 4860, so a header claiming
    // 10000 yields 4860.
    return std::clamp<std::int64_t>(header.size, 0, bound);
}

void TCompress::ExpandStream(platform::Stream& target, platform::Stream& source) {
    std::int64_t start = source.position();
    std::int64_t available = source.size() - start;
    std::array<std::uint8_t, HeaderSize> raw{};
    bool hasHeader = available > HeaderSize;
    if (hasHeader) {
        source.readExact(raw);
        hasHeader = std::memcmp(raw.data(), Magic.data(), Magic.size()) == 0;
    }
    if (!hasHeader) {
        // Looking for a header may have consumed 21 bytes that are really data.
        source.seek(start);
        TargetSizer sizer(target, available);
        platform::copyStream(source, target, available);
        return;
    }
    Header header = decodeHeader(raw);
    if (header.archiveType != 0) throw EInvalidHeaderArchiveType();
    int method;
    if (header.id == "RLE") {
        method = cmRLE;
    } else if (header.id == "LZH") {
        method = cmLZH;
    } else if (header.id == "NON") {
        method = cmStored;
    } else {
        bool recognized = header.id == "CUS";
        // Asked only about ids other than the built-in ones; accepting one still needs OnExpand to
        // do the work.
        if (!recognized && OnRecognize) OnRecognize(header.id, recognized);
        if (!recognized || !OnExpand) throw EUnrecognizedCompressionMethod();
        method = cmCustom;
    }
    std::int64_t coded = available - HeaderSize;
    if (method == cmStored) {
        TargetSizer sizer(target, coded);
        platform::copyStream(source, target, coded);
        return;
    }
    std::uint32_t checksum = 0;
    if (method == cmCustom) {
        OnExpand(target, source, coded, header.size, header.id, checksum);
    } else {
        // A size the coded bytes cannot justify is damage, not a reason to
        // allocate; expansion then stops where the data runs out.
        std::int64_t bound = method == cmLZH ? lzhExpansionBound(coded) : rleExpansionBound(coded);
        TargetSizer sizer(target, std::min<std::int64_t>(header.size, bound));
        CodingHooks hooks{OnYield, OnShowProgress};
        BlockReader in(source, coded, hooks);
        BlockWriter out(target, hooks);
        bool complete = header.size >= 0 && (method == cmLZH ? lzhDecode(in, out, header.size)
                                                             : rleDecode(in, out, header.size));
        // Flushed before the failure is thrown, so the bytes decoded so far still reach the
        // target, and before the sizer, destroyed later, reads its position.
        out.flush();
        if (!complete) throw EBadChecksum();
        checksum = out.checksum();
    }
    if (checksum != header.checksum) throw EBadChecksum();
}

} // namespace store
