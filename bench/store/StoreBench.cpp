// Throughput of the block codecs beside zlib and the 1988 LZHUF coder on the
// same corpus, and the cost of opening and searching a large store.

#include "Corpus.h"
#include "LzhufReference.h"

#include "store/Compress.h"
#include "store/WebReader.h"
#include "store/WebWriter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using corpus::Bytes;

// The benchmarks' second argument indexes this table. Entry 0 stands for all files together; the
// others must be spelled as in corpus::File::kind, or their selection would be empty.
const char* const Kinds[] = {"mixed", "html", "text", "png", "jpeg", "bmp"};

// Returns pointers into the corpus, which lives as long as the program, so no file is copied.
std::vector<const Bytes*> select(int kind) {
    std::vector<const Bytes*> out;
    for (const auto& f : corpus::files()) {
        if (kind == 0 || f.kind == Kinds[kind]) out.push_back(&f.data);
    }
    return out;
}

// codec:0 our LZH, 1 RLE, 2 zlib level 6, 3 the classic LZHUF; the rows'
// labels name them.
enum Codec { Lzh, Rle, Zlib6, Classic };
// Indexed by Codec, so the order must follow the enum.
const char* const CodecNames[] = {"LZH", "RLE", "zlib-6", "classic LZHUF"};

// Each codec returns a buffer of its own, so the timings include allocation and, for the store's
// codec, the copying done by the streams.
Bytes encode(Codec codec, const Bytes& data) {
    if (codec == Classic) return lzhuf::encode(data);
    if (codec == Zlib6) {
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        Bytes out(size);
        compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6);
        out.resize(size);
        return out;
    }
    platform::MemoryStream source(data), target;
    store::TCompress().CompressStream(target, source, codec == Lzh ? store::cmLZH : store::cmRLE);
    return target.take();
}

// `size` is the length of the original data. The classic coder and zlib need it from outside,
// while ExpandStream is given only the block. The result is handed to DoNotOptimize so that the
// compiler cannot drop the work as unused.
void decode(Codec codec, const Bytes& block, std::size_t size) {
    if (codec == Classic) {
        benchmark::DoNotOptimize(lzhuf::decode(block, size).data());
        return;
    }
    if (codec == Zlib6) {
        Bytes out(size);
        uLongf n = static_cast<uLongf>(size);
        uncompress(out.data(), &n, block.data(), static_cast<uLong>(block.size()));
        benchmark::DoNotOptimize(out.data());
        return;
    }
    platform::MemoryStream source(block), target;
    store::TCompress().ExpandStream(target, source);
    benchmark::DoNotOptimize(target.bytes().data());
}

// Ends the whole run, so no speeds are reported for a classic coder that failed its check.
[[noreturn]] void fail(const char* what, std::size_t file) {
    std::fprintf(stderr, "classic LZHUF: %s (corpus file %zu)\n", what, file);
    std::abort();
}

// The classic rows only compare speeds if the classic coder is the same
// format as ours: it must read back its own output and our LZH blocks.
void checkClassic() {
    // A static initializer runs the check once, however many classic rows ask for it.
    static const bool checked = [] {
        const auto& files = corpus::files();
        std::size_t blocks = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Bytes& data = files[i].data;
            if (lzhuf::decode(lzhuf::encode(data), data.size()) != data)
                fail("does not read back its own output", i);
            Bytes block = encode(Lzh, data);
            // Our blocks start with a header, unless coding did not pay and
            // the data is stored as it is.
            bool coded = block.size() > static_cast<std::size_t>(store::TCompress::HeaderSize) &&
                         std::memcmp(block.data(), "WRAX\x1aLZH", 8) == 0;
            // Data stored as it is has no coded bits to compare, so it is passed over and not
            // counted.
            if (!coded) continue;
            // The classic coder knows no header, so only the bits behind it are handed over.
            Bytes body(block.begin() + store::TCompress::HeaderSize, block.end());
            if (lzhuf::decode(body, data.size()) != data) fail("does not read our LZH block", i);
            ++blocks;
        }
        // If every block had been stored plain, the cross-check would have passed without testing
        // anything, so that counts as a failure too.
        if (blocks == 0) fail("met no coded LZH block to read", files.size());
        return true;
    }();
    benchmark::DoNotOptimize(checked);
}

// `raw` and `coded` are the totals of one pass over the selected files; the iteration count turns
// them into the work of the whole run. Call this after the timed loop, when that count is final.
void setCounters(benchmark::State& state, std::int64_t raw, std::int64_t coded) {
    // bytes_per_second counts in MiB; MB_per_second in 10^6 bytes, the unit
    // the goals are given in.
    state.SetBytesProcessed(state.iterations() * raw);
    state.counters["MB_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * raw), benchmark::Counter::kIsRate);
    // Coded size over original size, so smaller is better: 40 bytes left of 100 give 0.4.
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(raw);
    state.SetLabel(std::string(CodecNames[state.range(0)]) + " " + Kinds[state.range(1)]);
}

void BM_Compress(benchmark::State& state) {
    auto codec = static_cast<Codec>(state.range(0));
    // Done before the timed loop, so the check does not count towards the first classic row.
    if (codec == Classic) checkClassic();
    auto data = select(static_cast<int>(state.range(1)));
    std::int64_t raw = 0, coded = 0;
    for (auto _ : state) {
        // Reset on each pass, so that after the loop both hold one pass and not the sum of all;
        // setCounters multiplies by the iterations itself.
        raw = coded = 0;
        for (const Bytes* d : data) {
            coded += static_cast<std::int64_t>(encode(codec, *d).size());
            raw += static_cast<std::int64_t>(d->size());
        }
    }
    setCounters(state, raw, coded);
}

void BM_Expand(benchmark::State& state) {
    auto codec = static_cast<Codec>(state.range(0));
    if (codec == Classic) checkClassic();
    // Blocks are coded ahead of the loop, each with its original length, so that only expansion is
    // timed.
    std::vector<std::pair<Bytes, std::size_t>> blocks;
    std::int64_t raw = 0, coded = 0;
    for (const Bytes* d : select(static_cast<int>(state.range(1)))) {
        blocks.emplace_back(encode(codec, *d), d->size());
        raw += static_cast<std::int64_t>(d->size());
        coded += static_cast<std::int64_t>(blocks.back().first.size());
    }
    for (auto _ : state) {
        for (const auto& [block, size] : blocks) decode(codec, block, size);
    }
    setCounters(state, raw, coded);
}

// Six kinds by four codecs make 24 rows for each benchmark. The codecs of one kind follow each
// other, which puts the rows to compare side by side. The bound 6 must match the length of Kinds.
void codecArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"codec", "kind"});
    for (int kind = 0; kind < 6; ++kind) {
        for (int codec : {Lzh, Rle, Zlib6, Classic}) b->Args({codec, kind});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Compress)->Apply(codecArgs);
BENCHMARK(BM_Expand)->Apply(codecArgs);

// A store of 100,000 small entries on disk.
const std::string& bigStore() {
    // Written on the first call and shared by both store benchmarks. Writer and stream go out of
    // scope when the lambda returns, before a caller gets the path to open.
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "qp-bench-100k.qpw").string();
        platform::FileStream out(p, platform::FileStream::Mode::Create);
        store::TCompress compressor;
        store::WebWriter writer(out, compressor);
        for (int i = 0; i < 100000; ++i) {
            std::string text = "<P>page " + std::to_string(i);
            platform::MemoryStream source(Bytes(text.begin(), text.end()));
            writer.addFile(
                "SECTION" + std::to_string(i % 37) + "\\PAGE" + std::to_string(i) + ".HTM", source);
        }
        writer.finish({});
        return p;
    }();
    return path;
}

void BM_LoadWebDirectory(benchmark::State& state) {
    // Fetched outside the loop, since the first call writes the whole store.
    const std::string& path = bigStore();
    for (auto _ : state) {
        // The file is opened again in each iteration, so the figure covers opening as well as
        // reading the directory.
        platform::FileStream in(path, platform::FileStream::Mode::Read);
        auto web = store::LoadWebDirectory(in);
        benchmark::DoNotOptimize(web.directory.size());
    }
}
BENCHMARK(BM_LoadWebDirectory)->Unit(benchmark::kMillisecond);

void BM_FindEntry(benchmark::State& state) {
    platform::FileStream in(bigStore(), platform::FileStream::Mode::Read);
    auto web = store::LoadWebDirectory(in);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        // 7919 shares no factor with 100,000, so the 1000 numbers all differ and lie scattered
        // over the store. For i = 13, 102947 % 100000 = 2947, and 2947 % 37 = 24 gives
        // section24\page2947.htm. The 37 must match the one in bigStore, or the names would point
        // to the wrong sections. They are in lower case here but were added in upper case.
        int n = i * 7919 % 100000;
        names.push_back("section" + std::to_string(n % 37) + "\\page" + std::to_string(n) + ".htm");
    }
    // Counts on across iterations and wraps at 1000, so successive searches ask for different
    // names. The names are made beforehand to keep string building out of the timing.
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(web.directory.FindEntry(names[i++ % names.size()]));
}
BENCHMARK(BM_FindEntry);

} // namespace

BENCHMARK_MAIN();
