/*
 * Gives tests a compiled web without touching the disk. The constructor compresses the listed
 * files into a memory stream, finishes the directory and only then opens a reader on the same
 * stream, which the accessors hand out.
 */
#pragma once

#include "platform/Stream.h"
#include "store/WebReader.h"
#include "store/WebWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace webtest {

struct StoredFile {
    std::string name;
    std::string data;
    store::TCompDef fields = {};
};

// A compiled web in memory, made by the store's own writer, and a reader on it.
class Web {
public:
    explicit Web(const std::vector<StoredFile>& files, store::WebOptions options = {}) {
        // The web begins behind these two bytes, not at offset 0.
        stream_.write(std::vector<std::uint8_t>{'M', 'Z'});
        store::TCompress compressor;
        store::WebWriter writer(stream_, compressor);
        for (const auto& f : files) {
            platform::MemoryStream source(std::vector<std::uint8_t>(f.data.begin(), f.data.end()));
            writer.addFile(f.name, source, f.fields);
        }
        writer.finish(options);
        reader_ = std::make_unique<store::WebReader>(stream_);
    }
    store::WebReader& reader() { return *reader_; }
    const store::WebDirectory& directory() const { return reader_->directory(); }
    const std::vector<std::uint8_t>& bytes() const { return stream_.bytes(); }

private:
    // Declared before the reader made on it, so it is destroyed after it.
    platform::MemoryStream stream_;
    std::unique_ptr<store::WebReader> reader_;
};

} // namespace webtest
