// qp-pack-runtime: writes the portable program, the launcher followed by
// the runtime it unpacks (see RuntimeArchive.h). Each file is packed on a
// thread of its own and kept in a cache folder under its hash, so a build
// that changes only the program packs only the program again.
//
//   qp-pack-runtime LAUNCHER MANIFEST OUT CACHE
//
// MANIFEST holds one "SOURCE<TAB>PATH" line per file; PATH is its place in
// the runtime.

#include "portable/RuntimeArchive.h"

#include <lzma.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace portable;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RuntimeError("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes beside the target and renames, so an interrupted run leaves no half-written stream under
// a hash name, where packAll would take it for a finished one. The inner scope closes the stream
// before the rename.
void spit(const fs::path& path, const std::string& bytes) {
    const fs::path temp = path.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) throw RuntimeError("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

// xz at its strongest; machine code first goes through the x86 filter,
// which turns relative calls into absolute ones that repeat more.
std::string pack(const std::string& bytes) {
    lzma_options_lzma lzma;
    lzma_lzma_preset(&lzma, 9 | LZMA_PRESET_EXTREME);
    // The literal is split because "E" is a hex digit and would otherwise be read as part of the
    // escape.
    const bool code = bytes.compare(0, 4,
                                    "\x7f"
                                    "ELF") == 0;
    // Code uses the chain from its first entry; other files start at the second and so skip the
    // x86 filter. The last entry marks the end of either chain.
    lzma_filter filters[3] = {
        {LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_filter* chain = code ? filters : filters + 1;
    std::string out(lzma_stream_buffer_bound(bytes.size()), '\0');
    std::size_t size = 0;
    // The stream carries no checksum of its own, because the launcher compares the SHA-256 of the
    // unpacked bytes with the index.
    if (lzma_stream_buffer_encode(chain, LZMA_CHECK_NONE, nullptr,
                                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                  reinterpret_cast<std::uint8_t*>(out.data()), &size,
                                  out.size()) != LZMA_OK)
        throw RuntimeError("xz refused to pack");
    out.resize(size);
    return out;
}

// readManifest fills in the source, path and mode; packAll adds the sizes, the hash and the packed
// bytes.
struct Item {
    fs::path source;
    RuntimeFile file;
    std::string packed;
};

std::vector<Item> readManifest(const fs::path& manifest) {
    std::ifstream in(manifest);
    if (!in) throw RuntimeError("cannot read " + manifest.string());
    std::vector<Item> items;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const auto tab = line.find('\t');
        if (tab == std::string::npos) throw RuntimeError("a manifest line without a tab: " + line);
        Item item;
        item.source = line.substr(0, tab);
        item.file.path = line.substr(tab + 1);
        const auto perms = fs::status(item.source).permissions();
        // Only the owner's execute bit of the source matters: 0700 becomes 0755 and 0640 becomes
        // 0644.
        item.file.mode = (perms & fs::perms::owner_exec) != fs::perms::none ? 0755 : 0644;
        items.push_back(std::move(item));
    }
    return items;
}

void packAll(std::vector<Item>& items, const fs::path& cache) {
    fs::create_directories(cache);
    std::atomic<std::size_t> next = 0;
    std::mutex lock;
    std::string error;
    auto work = [&] {
        for (std::size_t i; (i = next++) < items.size();) {
            // Each index goes to one thread and the vector keeps its size, so an Item is changed
            // without the lock.
            Item& item = items[i];
            try {
                const std::string bytes = slurp(item.source);
                item.file.size = bytes.size();
                item.file.hash = Sha256::of(bytes.data(), bytes.size());
                // The name depends on the source bytes alone. After a change to the settings in
                // pack, streams already kept are still used until the cache folder is emptied.
                const fs::path kept = cache / (Sha256::hex(item.file.hash) + ".xz");
                if (fs::exists(kept)) {
                    item.packed = slurp(kept);
                } else {
                    item.packed = pack(bytes);
                    spit(kept, item.packed);
                }
                item.file.packedSize = item.packed.size();
            } catch (const std::exception& e) {
                std::lock_guard guard(lock);
                // A failure does not stop the others: the remaining files are still packed and
                // kept for the next run, and the last error recorded is the one reported.
                error = item.source.string() + ": " + e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
        threads.emplace_back(work);
    for (auto& t : threads) t.join();
    if (!error.empty()) throw RuntimeError(error);
    // Only the files of this runtime stay, so the folder does not grow with
    // every build of the program.
    std::set<fs::path> used;
    // Every other entry of the cache folder is removed, so the folder must hold nothing but these
    // streams. The names are built from the same cache path that the iterator starts from, so the
    // two compare equal.
    for (const Item& item : items) used.insert(cache / (Sha256::hex(item.file.hash) + ".xz"));
    for (const auto& entry : fs::directory_iterator(cache))
        if (!used.count(entry.path())) fs::remove(entry.path());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: qp-pack-runtime LAUNCHER MANIFEST OUT CACHE\n";
        return 1;
    }
    try {
        std::vector<Item> items = readManifest(argv[2]);
        packAll(items, argv[4]);
        std::vector<RuntimeFile> files;
        for (const Item& item : items) files.push_back(item.file);
        const std::string index = writeIndex(files);
        // Reads the new index back for its checks alone, so a path the launcher would refuse, such
        // as "../x", fails the build instead of the reader's first start.
        readIndex(reinterpret_cast<const std::uint8_t*>(index.data()), index.size());
        RuntimeHeader header{index.size(), Sha256::of(index.data(), index.size())};
        std::string out = slurp(argv[1]);
        // elfImageSize reads 64 bytes, hence the length test first. The launcher looks for the
        // header at that computed end, so a launcher with extra bytes behind its section table
        // cannot be used.
        if (out.size() < 64 ||
            elfImageSize(reinterpret_cast<const std::uint8_t*>(out.data())) != out.size())
            throw RuntimeError("the launcher does not end where its ELF header says");
        out += writeHeader(header) + index;
        // The streams follow in the order of the index, which records no offsets; the launcher
        // derives them from the packed sizes.
        for (const Item& item : items) out += item.packed;
        spit(argv[3], out);
        // A newly written file has no execute bits, so they are set once it is in place.
        fs::permissions(argv[3], fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    } catch (const std::exception& e) {
        std::cerr << "qp-pack-runtime: " << e.what() << "\n";
        return 1;
    }
}
