/*
 * Lays out a web behind whatever the output stream already holds: one block per stored file, then
 * a single record buffer with directory, options and trailer. addFile and both addBlock forms note
 * the stream position before and after the block is written and enter the difference in
 * directory_, which finish later reads back. Add every block before the one call to finish,
 * because the directory offset is taken there. Positions and sizes are 64-bit in the stream but
 * 32-bit in the store, so each passes through offset32.
 */
#include "store/WebWriter.h"

#include "store/Scramble.h"
#include "store/StoreError.h"

#include <bit>
#include <cstdint>

namespace store {

namespace {

class RecordBuffer {
public:
    // Goes through u32 so that negative values keep their two's complement bytes: -1 is stored as
    // FF FF FF FF.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // The low half goes first, which makes the whole value little-endian like the integers: 1.0
    // has the bits 3FF0000000000000 and is stored as 00 00 00 00 00 00 F0 3F.
    void f64(double v) {
        auto bits = std::bit_cast<std::uint64_t>(v);
        u32(static_cast<std::uint32_t>(bits));
        u32(static_cast<std::uint32_t>(bits >> 32));
    }
    // Stored strings are cut, never refused, at their maximum.
    void str(const std::string& s) {
        // A two-byte length, then the bytes with no terminator. The callers cut their text to 255
        // bytes or fewer beforehand.
        u16(static_cast<std::uint16_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

std::string cut(const std::string& s, std::size_t max) {
    return s.substr(0, max);
}

// 2147483647 still passes; one more throws. Used for block sizes as well as positions.
std::int32_t offset32(std::int64_t position) {
    if (position > INT32_MAX) throw EStoreError("The web is too large: stores end at 2 GB");
    return static_cast<std::int32_t>(position);
}

} // namespace

WebWriter::WebWriter(platform::Stream& out, TCompress& compressor)
    : out_(out), compressor_(compressor) {}

void WebWriter::addFile(std::string name, platform::Stream& source, TCompDef fields) {
    std::int64_t start = out_.position();
    compressor_.CompressStream(out_, source, cmLZH);
    // A throw here leaves the block's bytes in the stream but no entry in the directory.
    fields.Offset = offset32(start);
    fields.Size = offset32(out_.position() - start);
    directory_.add(cut(name, 255), std::move(fields));
}

void WebWriter::addBlock(std::string name, std::span<const std::uint8_t> block, TCompDef fields) {
    // Capturing the span by reference is enough, since the other overload runs the lambda before
    // it returns.
    addBlock(
        std::move(name), [&](platform::Stream& out) { out.write(block); }, std::move(fields));
}

void WebWriter::addBlock(std::string name, const std::function<void(platform::Stream&)>& write,
                         TCompDef fields) {
    std::int64_t start = out_.position();
    write(out_);
    fields.Offset = offset32(start);
    fields.Size = offset32(out_.position() - start);
    directory_.add(cut(name, 255), std::move(fields));
}

void WebWriter::finish(const WebOptions& options) {
    std::int32_t directoryOffset = offset32(out_.position());
    RecordBuffer r;
    RunningScramble key;
    // One key object runs through all the names and then the three option strings, so these calls
    // must stay in the order in which the strings are stored.
    auto scrambled = [&key](const std::string& s) {
        std::string copy = cut(s, 255);
        key.apply(copy);
        return copy;
    };
    r.i32(static_cast<std::int32_t>(directory_.size()));
    for (const auto& [name, def] : directory_) {
        r.str(scrambled(name));
        for (std::int32_t v : {def.Offset, def.Size, def.PrintSequence, def.SecurityLevel,
                               def.HelpContext, def.TransparentColor}) {
            r.i32(v);
        }
        for (auto [text, max] :
             {std::pair{&def.SecurityDLL, 8}, std::pair{&def.SecurityAlternate, 128}}) {
            std::string s = cut(*text, max);
            // The cut comes before the scrambling, and each of these fields is scrambled on its
            // own, outside the running key.
            FieldScramble(s);
            r.str(s);
        }
    }
    r.i32(options.OwnerNumber);
    r.str(scrambled(options.StartPage));
    r.str(scrambled(options.WebCaption));
    r.str(scrambled(options.ServerAddr));
    r.u16(options.WebFlags);
    r.f64(options.ExpiryDate);
    r.i32(options.DefBackground);
    r.i32(options.DefFontColor);
    r.i32(options.DefHotSpotColor);
    r.str(cut(options.DefFontName, 255));
    r.str(cut(options.DefPreFontName, 255));
    // Offset and magic number are fixed in size and come last, so they can be found by going back
    // eight bytes from the end.
    r.i32(directoryOffset);
    r.u32(WebTrailerMagic);
    out_.write(r.bytes());
}

} // namespace store
