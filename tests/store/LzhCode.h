#pragma once

#include "platform/Stream.h"
#include "store/BlockIO.h"
#include "store/Lzh.h"

#include <cstdint>
#include <vector>

namespace testdata {

// The LZH code of data even where a block would store it raw.
inline std::vector<std::uint8_t> lzhCode(const std::vector<std::uint8_t>& data) {
    platform::MemoryStream source(data), target;
    store::CodingHooks hooks;
    store::BlockReader in(source, source.size(), hooks);
    store::BlockWriter out(target, hooks);
    store::lzhEncode(in, out);
    out.flush();
    return target.take();
}

} // namespace testdata
