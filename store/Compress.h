#pragma once

#include "platform/Exception.h"
#include "platform/Stream.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace store {

class EUnrecognizedCompressionMethod : public platform::Exception {
public:
    EUnrecognizedCompressionMethod() : Exception("Unrecognized compression method in header") {}
};

class EInvalidHeaderArchiveType : public platform::Exception {
public:
    EInvalidHeaderArchiveType()
        : Exception("Expand can't handle caMulti archive type in compressed header") {}
};

class EBadChecksum : public platform::Exception {
public:
    EBadChecksum() : Exception("Bad checksum during expansion -- data may be invalid") {}
};

enum CompressMethod { cmStored = 0, cmRLE = 1, cmLZH = 2, cmCustom = 3 };

// Writes and reads compressed blocks: a 21-byte header ("WRAX" 0x1A, method
// id, size, archive type, checksum) and the coded data, or the data as it is
// when coding does not pay.
class TCompress {
public:
    static constexpr int HeaderSize = 21;

    using TCompressEvent = std::function<void(platform::Stream& dest, platform::Stream& source,
                                              std::string& compressId, std::int64_t& outputSize,
                                              std::uint32_t& checksum)>;
    using TExpandEvent = std::function<void(
        platform::Stream& dest, platform::Stream& source, std::int64_t sourceSize,
        std::int64_t destSize, const std::string& compressId, std::uint32_t& checksum)>;
    using TRecognizeEvent = std::function<void(const std::string& compressId, bool& recognized)>;
    using TShowProgressEvent = std::function<void(int percentageDone)>;

    TCompressEvent OnCompress;
    TExpandEvent OnExpand;
    TRecognizeEvent OnRecognize;
    TShowProgressEvent OnShowProgress;
    // Called at each buffer refill and write-out so the caller can process
    // pending window messages; it must not start another call meanwhile.
    std::function<void()> OnYield;

    // Codes the whole of source (from its start) into one block appended at
    // the target's position.
    void CompressStream(platform::Stream& target, platform::Stream& source, int method);
    // Expands the block from the source's position to its end into target.
    void ExpandStream(platform::Stream& target, platform::Stream& source);
    // What a whole block expands to, as far as its header can be trusted
    // (never more than its coded bytes could give), to make room for it;
    // 0 when a custom codec's block does not say.
    static std::int64_t ExpandedSize(std::span<const std::uint8_t> block);
};

} // namespace store
