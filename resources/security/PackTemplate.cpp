// Build step: finds the two marked fields in the built security library,
// compresses the library into the one block the program carries, and writes
// a header with the fields' offsets and the library's size.

#include "platform/Stream.h"
#include "store/Compress.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

// The start values of the owner number and the level, as stored (little-endian).
constexpr std::array<std::uint8_t, 8> Marker = {0xE5, 0x91, 0x3C, 0x7A, 0xF2, 0x48, 0x6B, 0x1D};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: pack-security-template LIBRARY BLOCK HEADER\n";
        return 1;
    }
    try {
        platform::FileStream in(argv[1], platform::FileStream::Mode::Read);
        std::vector<std::uint8_t> image(static_cast<std::size_t>(in.size()));
        in.readExact(image);
        auto at = std::search(image.begin(), image.end(), Marker.begin(), Marker.end());
        if (at == image.end() ||
            std::search(at + 1, image.end(), Marker.begin(), Marker.end()) != image.end()) {
            std::cerr << argv[1] << ": the marked fields are not there exactly once\n";
            return 1;
        }
        platform::MemoryStream source(image);
        platform::SaveFile block(argv[2]);
        store::TCompress().CompressStream(block, source, store::cmLZH);
        block.commit();
        std::ofstream header(argv[3]);
        header << "// Made by pack-security-template from the built library.\n#pragma once\n"
               << "namespace security {\n"
               << "constexpr long TemplateSize = " << image.size() << ";\n"
               << "constexpr long OwnerOffset = " << (at - image.begin()) << ";\n"
               << "constexpr long LevelOffset = " << (at - image.begin() + 4) << ";\n"
               << "} // namespace security\n";
        return header ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "pack-security-template: " << e.what() << "\n";
        return 1;
    }
}
