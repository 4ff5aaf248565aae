// libFuzzer entry: any bytes as a compressed block or as a compiled web.
// Only the store's own errors may come out; crashes, other exceptions and
// reads outside the input are faults.
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "store/Compress.h"
#include "store/WebReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void expandBlock(const std::vector<std::uint8_t>& bytes) {
    platform::MemoryStream source(bytes), target;
    try {
        store::TCompress().ExpandStream(target, source);
    } catch (const platform::Exception&) {
    }
}

void openWeb(const std::vector<std::uint8_t>& bytes) {
    platform::MemoryStream file(bytes);
    try {
        store::WebReader web(file);
        int count = static_cast<int>(web.directory().size());
        for (int i = 0; i < std::min(count, 16); ++i) {
            web.FindEntry(web.directory()[static_cast<std::size_t>(i)].name);
            platform::MemoryStream target;
            try {
                web.ExpandEntry(i, target);
            } catch (const platform::Exception&) {
            }
        }
    } catch (const platform::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the reader, so one corpus serves both.
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (data[0] & 1)
        openWeb(bytes);
    else
        expandBlock(bytes);
    return 0;
}
