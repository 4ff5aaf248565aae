// libFuzzer entry: any bytes coded by our LZH must match the plain keyed-tree
// coder byte for byte and expand back to themselves. Aborts on a difference.
#include "platform/Stream.h"
#include "store/BlockIO.h"
#include "store/Lzh.h"
#include "tests/store/LzhCode.h"
#include "tests/store/LzhufReference.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes decode(const Bytes& coded, std::size_t size) {
    platform::MemoryStream source(coded), target;
    store::CodingHooks hooks;
    store::BlockReader in(source, source.size(), hooks);
    store::BlockWriter out(target, hooks);
    if (!store::lzhDecode(in, out, static_cast<std::int64_t>(size))) std::abort();
    out.flush();
    return target.take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes input(data, data + size);
    Bytes ours = testdata::lzhCode(input);
    if (ours != lzhuf::encode(input, lzhuf::Trees::Keyed)) std::abort();
    if (decode(ours, size) != input) std::abort();
    return 0;
}
