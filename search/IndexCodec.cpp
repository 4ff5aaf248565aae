#include "search/IndexCodec.h"

#include <zlib.h>

#include <numeric>

namespace search {

namespace {

std::uint32_t sumOf(const std::vector<std::uint8_t>& bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
}

std::vector<std::uint8_t> readAll(platform::Stream& source, std::int64_t count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    source.readExact(bytes);
    return bytes;
}

} // namespace

void useIndexCodec(store::TCompress& compressor) {
    compressor.OnCompress = [](platform::Stream& target, platform::Stream& source, std::string& id,
                               std::int64_t& outputSize, std::uint32_t& checksum) {
        const std::vector<std::uint8_t> plain = readAll(source, source.size() - source.position());
        uLongf size = compressBound(static_cast<uLong>(plain.size()));
        std::vector<std::uint8_t> coded(size);
        if (compress2(coded.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 1) !=
            Z_OK)
            throw platform::Exception("Not enough memory to code the search index");
        coded.resize(size);
        target.write(coded);
        id = IndexCodecId;
        outputSize = static_cast<std::int64_t>(size);
        checksum = sumOf(plain);
    };
    compressor.OnRecognize = [](const std::string& id, bool& recognized) {
        recognized = recognized || id == IndexCodecId;
    };
    compressor.OnExpand = [](platform::Stream& target, platform::Stream& source,
                             std::int64_t sourceSize, std::int64_t destSize, const std::string&,
                             std::uint32_t& checksum) {
        // zlib codes at most about 1032 to 1: a larger size is damage, not
        // a reason to allocate.
        if (destSize < 0 || destSize > 1032 * (sourceSize + 1)) throw store::EBadChecksum();
        const std::vector<std::uint8_t> coded = readAll(source, sourceSize);
        std::vector<std::uint8_t> plain(static_cast<std::size_t>(destSize));
        uLongf size = static_cast<uLongf>(plain.size());
        uLong used = static_cast<uLong>(coded.size());
        if (uncompress2(plain.data(), &size, coded.data(), &used) != Z_OK || size != plain.size())
            throw store::EBadChecksum();
        target.write(plain);
        checksum = sumOf(plain);
    };
}

std::vector<std::uint8_t> indexBlock(const std::vector<std::uint8_t>& image) {
    store::TCompress compressor;
    useIndexCodec(compressor);
    platform::MemoryStream source(image), block;
    compressor.CompressStream(block, source, store::cmCustom);
    return block.take();
}

} // namespace search
