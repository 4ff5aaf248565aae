/*
 * Turns database images into one block of separately deflated pages and reads such blocks back.
 * For writing, codePages makes a CodedPart of each image and writePagedBlock puts header, table
 * and codes behind one another. For reading, tableOf checks and inflates the table, and
 * storedParts turns its sizes into positions within the stream, which StoredPart::read follows by
 * way of expand. The table holds sizes, not positions, so the codes must be written in the order
 * of the parts and with nothing between them.
 */
#include "search/PagedIndex.h"

#include "search/IndexCodec.h"
#include "search/SearchError.h"
#include "store/Compress.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace search {

namespace {

constexpr std::string_view Magic("QPSXPGZ1", 8);
constexpr std::array<std::uint8_t, 5> BlockMagic = {'W', 'R', 'A', 'X', 0x1a};
constexpr std::int64_t HeaderSize = store::TCompress::HeaderSize;
// The coded table starts here: the block header, then the magic, then the plain and coded sizes.
constexpr std::int64_t PrefixSize = HeaderSize + 8 + 16;
// More than this is damage.
constexpr std::uint64_t MaxParts = 65536, MaxRows = 10'000'000, MaxTable = 1ull << 30;

void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// uncompress2 sets `size` to the bytes produced and `used` to the bytes consumed. Both must match
// exactly, so a code that yields too little or has bytes left over counts as damage.
bool inflated(std::span<const std::uint8_t> coded, std::span<std::uint8_t> plain) {
    uLongf size = static_cast<uLongf>(plain.size());
    uLong used = static_cast<uLong>(coded.size());
    return uncompress2(plain.data(), &size, coded.data(), &used) == Z_OK && size == plain.size() &&
           used == coded.size();
}

// Reads numbers from the table, refusing to run past its end.
class TableReader {
public:
    explicit TableReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t number(int bytes) {
        // `at_` does not pass the end, so the subtraction cannot wrap below zero.
        if (bytes_.size() - at_ < std::size_t(bytes)) damaged();
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{bytes_[at_++]} << (8 * i);
        return value;
    }
    std::size_t left() const { return bytes_.size() - at_; }
    [[noreturn]] static void damaged() { throw EIndexUnreadable("its table of parts is damaged"); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The buffer is allocated before anything is read, so a size taken from the block has to be
// bounded first, as tableOf does with the coded size.
std::vector<std::uint8_t> readAt(platform::Stream& web, std::int64_t at, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    web.seek(at);
    web.readExact(bytes);
    return bytes;
}

} // namespace

// The start value is 64 bits wide, so the sum is not cut to the 32 bits of its terms.
std::uint64_t CodedPart::codedSize() const {
    return std::accumulate(codeSizes.begin(), codeSizes.end(), std::uint64_t{0});
}

CodedPart codePages(std::span<const std::uint8_t> image, std::vector<std::uint32_t> lengths,
                    std::vector<std::uint8_t>& codes) {
    CodedPart part;
    part.imageSize = image.size();
    // SQLite keeps its page size at offset 16, big-endian; 1 stands for 65536.
    const std::uint32_t size = image.size() >= 100 ? (image[16] << 8 | image[17]) : 0;
    part.pageSize = size == 1 ? 65536 : size;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, but 1000 & 999 is
    // 992. An image under 100 bytes got size 0 above and is refused here too, before `codes` is
    // touched.
    if (part.pageSize < 512 || (part.pageSize & (part.pageSize - 1)))
        throw platform::Exception("The search index has no pages to store");
    // The last piece is shorter when the image is no multiple of the page size; storedParts rounds
    // its page count up to match.
    for (std::size_t at = 0; at < image.size(); at += part.pageSize) {
        const auto code =
            deflated(image.subspan(at, std::min<std::size_t>(part.pageSize, image.size() - at)));
        codes.insert(codes.end(), code.begin(), code.end());
        part.codeSizes.push_back(static_cast<std::uint32_t>(code.size()));
    }
    part.lengths = std::move(lengths);
    part.sum = sumOf(image);
    return part;
}

// The table is built and deflated before anything is written, because the header in front of it
// records its sizes and its sum.
void writePagedBlock(platform::Stream& out, const std::vector<CodedPart>& parts,
                     const std::function<void(std::size_t, platform::Stream&)>& writeCodes) {
    std::vector<std::uint8_t> table;
    put(table, parts.size(), 4);
    std::uint64_t plain = 0;
    std::uint32_t sum = 0;
    for (const CodedPart& p : parts) {
        put(table, p.imageSize, 8);
        put(table, p.pageSize, 4);
        put(table, p.codeSizes.size(), 4);
        put(table, p.lengths.size(), 4);
        for (std::uint32_t s : p.codeSizes) put(table, s, 4);
        for (std::uint32_t l : p.lengths) put(table, l, 4);
        plain += p.imageSize;
        sum += p.sum;
    }
    const std::vector<std::uint8_t> tableCode = deflated(table);
    // The header as the block format has it; its size and checksum are of
    // the table and the images, which nothing expands in one piece.
    std::vector<std::uint8_t> head(BlockMagic.begin(), BlockMagic.end());
    head.insert(head.end(), PagedIndexId.begin(), PagedIndexId.end());
    // The field has four bytes, so a larger total is held at INT32_MAX instead of wrapping round.
    put(head, std::min<std::uint64_t>(plain + table.size(), INT32_MAX), 4);
    head.push_back(0);
    // Sums are added modulo 2^32. expandPagedBlock reaches the same figure by adding up the table
    // and pieces of the images, so sumOf has to give the same total however the bytes are divided.
    put(head, sum + sumOf(table), 4);
    // Padding to the full header size puts the magic at the offset where isPagedBlock looks for
    // it.
    head.resize(HeaderSize, 0);
    head.insert(head.end(), Magic.begin(), Magic.end());
    put(head, table.size(), 8);
    put(head, tableCode.size(), 8);
    out.write(head);
    out.write(tableCode);
    for (std::size_t i = 0; i < parts.size(); ++i) writeCodes(i, out);
}

bool isPagedBlock(platform::Stream& web, std::int64_t offset, std::int64_t size) {
    // A block too short for the prefix is turned down before the read, which would otherwise run
    // into whatever follows it.
    if (size < PrefixSize) return false;
    const auto head = readAt(web, offset, PrefixSize);
    return std::equal(BlockMagic.begin(), BlockMagic.end(), head.begin()) &&
           std::equal(PagedIndexId.begin(), PagedIndexId.end(), head.begin() + 5) &&
           std::equal(Magic.begin(), Magic.end(), head.begin() + HeaderSize);
}

namespace {

// The plain table of the block at `offset`.
std::vector<std::uint8_t> tableOf(platform::Stream& web, std::int64_t offset, std::int64_t size,
                                  std::uint64_t& codedSize) {
    const auto head = readAt(web, offset + HeaderSize, 24);
    TableReader sizes(std::span<const std::uint8_t>(head).subspan(8));
    const std::uint64_t plainSize = sizes.number(8);
    codedSize = sizes.number(8);
    // Both sizes are bounded before memory is taken for them. Deflate cannot shrink data much
    // beyond 1032 to 1, so a table coded in 100 bytes may claim 1032 * 101 = 104232 bytes at most.
    if (codedSize > std::uint64_t(size - PrefixSize) || plainSize > MaxTable ||
        plainSize > 1032 * (codedSize + 1))
        TableReader::damaged();
    const auto code = readAt(web, offset + PrefixSize, codedSize);
    // The store's error becomes EIndexUnreadable, the same as for the other faults of the table.
    try {
        return inflatedExactly(code, plainSize);
    } catch (const store::EBadChecksum&) {
        TableReader::damaged();
    }
}

} // namespace

std::vector<std::shared_ptr<StoredPart>> storedParts(platform::Stream& web, std::int64_t offset,
                                                     std::int64_t size) {
    std::uint64_t codedSize = 0;
    const std::vector<std::uint8_t> table = tableOf(web, offset, size, codedSize);

    TableReader in(table);
    const std::uint64_t count = in.number(4);
    if (count == 0 || count > MaxParts) TableReader::damaged();
    // The first page's code follows the coded table directly. From here `at` runs through the
    // codes of all parts, each part beginning where the one before it ended.
    std::int64_t at = offset + PrefixSize + static_cast<std::int64_t>(codedSize);
    const std::int64_t end = offset + size;
    std::vector<std::shared_ptr<StoredPart>> parts;
    for (std::uint64_t p = 0; p < count; ++p) {
        StoredPart::Layout layout;
        layout.imageSize = in.number(8);
        layout.pageSize = static_cast<std::uint32_t>(in.number(4));
        const std::uint64_t pages = in.number(4), rows = in.number(4);
        // The page count must agree with the image size: 10000 bytes in pages of 4096 need (10000
        // + 4095) / 4096 = 3. The entries must also fit into what is left of the table before room
        // is reserved for them.
        if (layout.pageSize < 512 || layout.pageSize > 65536 ||
            (layout.pageSize & (layout.pageSize - 1)) || rows > MaxRows ||
            pages != (layout.imageSize + layout.pageSize - 1) / layout.pageSize ||
            (pages + rows) * 4 > in.left())
            TableReader::damaged();
        layout.codeStarts.reserve(pages + 1);
        // With one start more than there are pages, the code of page i runs from codeStarts[i] to
        // codeStarts[i + 1], the last page included.
        layout.codeStarts.push_back(at);
        for (std::uint64_t i = 0; i < pages; ++i) {
            at += static_cast<std::int64_t>(in.number(4));
            if (at > end) TableReader::damaged();
            layout.codeStarts.push_back(at);
        }
        layout.lengths.reserve(rows);
        for (std::uint64_t i = 0; i < rows; ++i)
            layout.lengths.push_back(static_cast<std::uint32_t>(in.number(4)));
        parts.push_back(std::make_shared<StoredPart>(web, std::move(layout)));
    }
    // The codes must fill the block to its last byte and the table must be used up; a remainder on
    // either side means that the sizes are wrong.
    if (at != end || in.left() != 0) TableReader::damaged();
    return parts;
}

// The parts of the first call refer to the stream without owning it. Each is made anew from its
// moved layout together with the shared pointer, so the stream lives until the last part is gone.
std::vector<std::shared_ptr<StoredPart>> storedParts(std::vector<std::uint8_t> block) {
    auto memory = std::make_shared<platform::MemoryStream>(std::move(block));
    std::vector<std::shared_ptr<StoredPart>> parts;
    for (auto& part : storedParts(*memory, 0, memory->size()))
        parts.push_back(std::make_shared<StoredPart>(*memory, std::move(*part).layout(), memory));
    return parts;
}

void expandPagedBlock(platform::Stream& target, platform::Stream& source, std::int64_t size,
                      std::uint32_t& checksum) {
    // As a block of its own, the header before it.
    std::vector<std::uint8_t> block(HeaderSize);
    // The header's bytes stay zero: tableOf and storedParts start reading behind it and need it
    // only so that their offsets come out right.
    block.resize(static_cast<std::size_t>(HeaderSize + size));
    source.readExact(std::span(block).subspan(HeaderSize));
    platform::MemoryStream web(std::move(block));
    std::uint64_t codedSize = 0;
    const std::vector<std::uint8_t> table = tableOf(web, 0, web.size(), codedSize);
    target.write(table);
    checksum = sumOf(table);
    // A piece at a time: the image sizes are the table's claims.
    std::vector<std::uint8_t> piece;
    for (const auto& part : storedParts(web, 0, web.size())) {
        for (std::uint64_t at = 0; at < part->size(); at += piece.size()) {
            piece.resize(std::min<std::uint64_t>(part->size() - at, 1 << 20));
            // Damage found in a page is reported as the store's checksum error, not as a search
            // error; what was expanded up to then is already in `target`.
            if (!part->read(at, piece)) throw store::EBadChecksum();
            target.write(piece);
            checksum += sumOf(piece);
        }
    }
}

bool StoredPart::expand(std::size_t page) {
    if (page == cached_) return true;
    // Forgotten before the buffers change: if the read or the inflating fails, `plain_` no longer
    // holds the old page, and a later call for that page must not take it as cached.
    cached_ = SIZE_MAX;
    const std::uint64_t start = std::uint64_t(page) * layout_.pageSize;
    // The last page may be short: page 2 of a 10000-byte image with pages of 4096 starts at 8192
    // and has 1808 bytes.
    plain_.resize(std::min<std::uint64_t>(layout_.pageSize, layout_.imageSize - start));
    code_.resize(static_cast<std::size_t>(layout_.codeStarts[page + 1] - layout_.codeStarts[page]));
    try {
        web_.seek(layout_.codeStarts[page]);
        web_.readExact(code_);
    } catch (const platform::Exception&) {
        return false;
    }
    if (!inflated(code_, plain_)) return false;
    cached_ = page;
    return true;
}

// Copies up to the end of a page, then goes on with the next. With pages of 4096, 200 bytes from
// offset 4000 take 96 from page 0 and 104 from page 1. When it returns false, `into` may be filled
// in part.
bool StoredPart::read(std::uint64_t offset, std::span<std::uint8_t> into) {
    while (!into.empty()) {
        if (offset >= layout_.imageSize) return false;
        const std::size_t page = static_cast<std::size_t>(offset / layout_.pageSize);
        if (!expand(page)) return false;
        const std::size_t from = static_cast<std::size_t>(offset % layout_.pageSize);
        const std::size_t n = std::min(into.size(), plain_.size() - from);
        std::memcpy(into.data(), plain_.data() + from, n);
        into = into.subspan(n);
        offset += n;
    }
    return true;
}

} // namespace search
