#pragma once

#include "platform/Stream.h"
#include "store/Compress.h"
#include "store/WebDirectory.h"

#include <cstdint>
#include <functional>
#include <span>

namespace store {

// Appends a web to a stream positioned just after the program image: one LZH
// block per file, then the directory, the options record and the trailer.
class WebWriter {
public:
    WebWriter(platform::Stream& out, TCompress& compressor);

    // Compresses the whole of source into the next block. Offset and Size of
    // `fields` are filled in here.
    void addFile(std::string name, platform::Stream& source, TCompDef fields = {});
    // Appends a block compressed elsewhere (by another thread, say) as the
    // next entry; the bytes are the same as addFile would have written.
    void addBlock(std::string name, std::span<const std::uint8_t> block, TCompDef fields = {});
    // Appends the block that `write` writes at the stream's position, piece
    // by piece, so a large block need not be held whole.
    void addBlock(std::string name, const std::function<void(platform::Stream&)>& write,
                  TCompDef fields = {});
    // Writes directory, options and trailer; the writer is done afterwards.
    void finish(const WebOptions& options);

    const WebDirectory& directory() const { return directory_; }
    // The directory, handed over once the writer is done.
    WebDirectory takeDirectory() { return std::move(directory_); }

private:
    platform::Stream& out_;
    TCompress& compressor_;
    WebDirectory directory_;
};

} // namespace store
