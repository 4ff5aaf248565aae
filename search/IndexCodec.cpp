#include "search/IndexCodec.h"

#include "search/PagedIndex.h"
#include "search/SearchError.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace search {

namespace {

// Starts the table of parts: the magic, the count (4 bytes) and each
// part's size and coded size (8 bytes each), little-endian.
constexpr std::string_view PartsMagic("QPSXPART", 8);
// More parts than this is damage.
constexpr std::uint64_t MaxParts = 65536;

void putNumber(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The caller makes sure that the bytes are there. Each byte is widened before the shift, as sizes
// take 8 bytes and an int could not be shifted that far. The bytes 02 01 00 00 give 258.
std::uint64_t number(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{in[at + i]} << (8 * i);
    return value;
}

struct PartSpan {
    std::size_t start, size, codeStart, codeSize;
};

// Where the parts of an expanded entry of `total` bytes stand, from its
// table at the start of `table`; with `codes` (where the first part's code
// starts, and the size of all), where their codes stand in the block too.
// None when there is no table or it does not fit.
std::vector<PartSpan> partSpans(std::span<const std::uint8_t> table, std::size_t total,
                                std::optional<std::pair<std::size_t, std::size_t>> codes) {
    if (table.size() < PartsMagic.size() + 4 ||
        !std::equal(PartsMagic.begin(), PartsMagic.end(),
                    reinterpret_cast<const char*>(table.data())))
        return {};
    const std::uint64_t count = number(table, PartsMagic.size(), 4);
    std::size_t at = PartsMagic.size() + 4;
    if (count == 0 || count > MaxParts || table.size() - at < count * 16) return {};
    std::uint64_t start = at + count * 16, code = codes ? codes->first : 0;
    const std::uint64_t codeSize = codes ? codes->second : UINT64_MAX;
    if (start > total) return {};
    std::vector<PartSpan> parts;
    for (std::uint64_t i = 0; i < count; ++i, at += 16) {
        const std::uint64_t size = number(table, at, 8), coded = number(table, at + 8, 8);
        if (size > total - start || coded > codeSize - code) return {};
        parts.push_back({start, size, code, coded});
        start += size;
        code += coded;
    }
    if (start != total || (codes && code != codeSize)) return {};
    return parts;
}

// Expands the zlib stream at the start of `coded`, the output growing as it
// comes: a size stated in the block costs memory only when the data fills
// it. More than `limit` bytes, or a stream cut short, is damage. `used` is
// told how many coded bytes the stream took.
std::vector<std::uint8_t> inflated(std::span<const std::uint8_t> coded, std::size_t limit,
                                   std::size_t& used) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw platform::Exception("Not enough memory to read the search index");
    std::vector<std::uint8_t> out;
    std::size_t produced = 0;
    int rc = Z_OK;
    z.next_in = const_cast<Bytef*>(coded.data());
    while (rc != Z_STREAM_END) {
        if (produced == out.size()) {
            // One byte beyond the limit shows a stream that goes on.
            if (out.size() > limit) break;
            out.resize(std::min(limit + 1, std::max<std::size_t>(out.size() * 2, 1 << 16)));
        }
        const std::size_t in = coded.size() - (z.next_in - coded.data());
        z.avail_in = static_cast<uInt>(std::min<std::size_t>(in, UINT32_MAX));
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(std::min<std::size_t>(out.size() - produced, UINT32_MAX));
        rc = inflate(&z, Z_NO_FLUSH);
        produced = static_cast<std::size_t>(z.next_out - out.data());
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && in > 0)) break;
    }
    used = static_cast<std::size_t>(z.next_in - coded.data());
    inflateEnd(&z);
    if (rc != Z_STREAM_END || produced > limit) throw store::EBadChecksum();
    out.resize(produced);
    return out;
}

std::vector<std::uint8_t> readAll(platform::Stream& source, std::int64_t count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    source.readExact(bytes);
    return bytes;
}

} // namespace

// Plain addition that wraps at 32 bits, so the sum of a whole is the sum of its pieces' sums.
// indexBlock relies on this to add up the parts without their plain bytes.
std::uint32_t sumOf(std::span<const std::uint8_t> bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
}

// compressBound gives room for the worst case, so the buffer is cut to the real size afterwards.
// Level 1 is zlib's fastest.
std::vector<std::uint8_t> deflated(std::span<const std::uint8_t> plain) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<std::uint8_t> coded(size);
    if (compress2(coded.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 1) != Z_OK)
        throw platform::Exception("Not enough memory to code the search index");
    coded.resize(size);
    return coded;
}

std::vector<std::uint8_t> inflatedExactly(std::span<const std::uint8_t> coded, std::size_t size) {
    std::size_t used = 0;
    std::vector<std::uint8_t> plain = inflated(coded, size, used);
    if (plain.size() != size || used != coded.size()) throw store::EBadChecksum();
    return plain;
}

void useIndexCodec(store::TCompress& compressor) {
    compressor.OnCompress = [](platform::Stream& target, platform::Stream& source, std::string& id,
                               std::int64_t& outputSize, std::uint32_t& checksum) {
        const std::vector<std::uint8_t> plain = readAll(source, source.size() - source.position());
        const std::vector<std::uint8_t> coded = deflated(plain);
        target.write(coded);
        id = IndexCodecId;
        outputSize = static_cast<std::int64_t>(coded.size());
        checksum = sumOf(plain);
    };
    compressor.OnRecognize = [](const std::string& id, bool& recognized) {
        recognized = recognized || id == IndexCodecId || id == PagedIndexId;
    };
    compressor.OnExpand = [](platform::Stream& target, platform::Stream& source,
                             std::int64_t sourceSize, std::int64_t destSize, const std::string& id,
                             std::uint32_t& checksum) {
        if (id == PagedIndexId) return expandPagedBlock(target, source, sourceSize, checksum);
        // zlib codes at most about 1032 to 1: a larger size is damage.
        if (destSize < 0 || destSize > 1032 * (sourceSize + 1)) throw store::EBadChecksum();
        const std::vector<std::uint8_t> coded = readAll(source, sourceSize);
        const auto size = static_cast<std::size_t>(destSize);
        // The first stream is the whole index, or the table of its parts,
        // whose streams follow and expand side by side.
        std::size_t used = 0;
        const std::vector<std::uint8_t> first = inflated(coded, size, used);
        std::vector<std::vector<std::uint8_t>> images;
        if (used != coded.size()) {
            const std::vector<PartSpan> parts =
                partSpans(first, size, std::pair{used, coded.size()});
            if (parts.empty() || parts.front().start != first.size()) throw store::EBadChecksum();
            images.resize(parts.size());
            std::atomic<std::size_t> next = 0;
            std::atomic<bool> damaged = false;
            const auto expand = [&] {
                for (std::size_t i; (i = next++) < parts.size() && !damaged;) {
                    try {
                        const PartSpan& p = parts[i];
                        images[i] = inflatedExactly(
                            std::span(coded).subspan(p.codeStart, p.codeSize), p.size);
                    } catch (const store::EBadChecksum&) {
                        damaged = true;
                    }
                }
            };
            {
                std::vector<std::jthread> threads;
                const unsigned count = std::min<std::size_t>(
                    parts.size(), std::max(1u, std::thread::hardware_concurrency()));
                try {
                    for (unsigned t = 1; t < count; ++t) threads.emplace_back(expand);
                } catch (const std::system_error&) {
                    // Fewer threads than asked expand it all the same.
                }
                expand();
            }
            if (damaged) throw store::EBadChecksum();
        } else if (first.size() != size) {
            throw store::EBadChecksum();
        }
        target.write(first);
        checksum = sumOf(first);
        for (const std::vector<std::uint8_t>& image : images) {
            target.write(image);
            checksum += sumOf(image);
        }
    };
}

std::vector<std::uint8_t> indexBlock(const std::vector<std::uint8_t>& image) {
    store::TCompress compressor;
    useIndexCodec(compressor);
    platform::MemoryStream source(image), block;
    compressor.CompressStream(block, source, store::cmCustom);
    return block.take();
}

CodedImage codeImage(std::span<const std::uint8_t> image) {
    return {deflated(image), image.size(), sumOf(image)};
}

// There must be at least one part, as partSpans refuses a count of zero; CompileIndexer::finish
// adds an empty part for a web without pages. The order of the parts is the same in the table and
// in the codes, because a reader finds each by adding up the sizes before it.
std::vector<std::uint8_t> indexBlock(const std::vector<CodedImage>& parts) {
    std::vector<std::uint8_t> table(PartsMagic.begin(), PartsMagic.end());
    putNumber(table, parts.size(), 4);
    for (const CodedImage& part : parts) {
        putNumber(table, part.size, 8);
        putNumber(table, part.code.size(), 8);
    }
    // The block's header takes its size from a stand-in for the whole: the
    // parts come coded already.
    std::uint64_t size = table.size();
    for (const CodedImage& part : parts) size += part.size;
    std::vector<std::uint8_t> standIn(size);
    store::TCompress compressor;
    useIndexCodec(compressor);
    // Replaces the callback set just above. It leaves the source unread and writes the table's
    // stream and the finished codes instead.
    compressor.OnCompress = [&](platform::Stream& target, platform::Stream&, std::string& id,
                                std::int64_t& outputSize, std::uint32_t& checksum) {
        const std::int64_t start = target.position();
        target.write(deflated(table));
        checksum = sumOf(table);
        for (const CodedImage& part : parts) {
            target.write(part.code);
            // Ends up equal to sumOf over the table and all images in a row, which is what
            // expanding the block computes.
            checksum += part.sum;
        }
        id = IndexCodecId;
        outputSize = target.position() - start;
    };
    platform::MemoryStream source(std::move(standIn)), block;
    compressor.CompressStream(block, source, store::cmCustom);
    return block.take();
}

// The spans point into the entry, which must outlive them. An entry without the magic is returned
// whole as one image.
std::vector<std::span<const std::uint8_t>> partImages(std::span<const std::uint8_t> entry) {
    if (entry.size() < PartsMagic.size() ||
        !std::equal(PartsMagic.begin(), PartsMagic.end(),
                    reinterpret_cast<const char*>(entry.data())))
        return {entry};
    // The codes are gone once the entry is expanded, so only the plain sizes are matched against
    // it.
    const std::vector<PartSpan> parts = partSpans(entry, entry.size(), std::nullopt);
    std::vector<std::span<const std::uint8_t>> images;
    for (const PartSpan& p : parts) images.push_back(entry.subspan(p.start, p.size));
    if (images.empty()) throw EIndexUnreadable("its table of parts is damaged");
    return images;
}

} // namespace search
