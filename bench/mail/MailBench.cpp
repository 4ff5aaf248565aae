// The mail encoders on 10 MB: base64 and uuencode of random bytes,
// quoted-printable of Latin-1 text. QP_MAIL_BINARY and QP_MAIL_TEXT name the
// files to use instead (run.sh passes the ones its peers encode).

#include "mail/Mime.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// Size of the generated data only; a file named by the environment is used at its own length.
constexpr std::size_t Size = 10'000'000;

// Gives an empty vector when the variable is unset, and also when the file can't be opened or
// holds nothing. The callers take empty to mean "generate the data".
std::vector<std::uint8_t> fromFile(const char* variable) {
    const char* path = std::getenv(variable);
    if (!path) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<std::uint8_t>& binary() {
    // Built at the first call and kept, so repeated runs of a benchmark encode the same bytes and
    // the generation stays outside the timed loop.
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d = fromFile("QP_MAIL_BINARY");
        if (!d.empty()) return d;
        // The seed is fixed and the standard defines the sequence of mt19937, so the bytes are the
        // same in each run. The cast keeps the low 8 bits of a draw.
        std::mt19937 random(5);
        for (std::size_t i = 0; i < Size; ++i) d.push_back(static_cast<std::uint8_t>(random()));
        return d;
    }();
    return data;
}

// Form results and letters: words of Latin-1 text, an "=" now and then,
// lines of up to 200 characters.
const std::vector<std::uint8_t>& text() {
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> d = fromFile("QP_MAIL_TEXT");
        if (!d.empty()) return d;
        // One word is written as two literals because a hex escape takes every hex digit after it:
        // the "e" would otherwise become part of the escape. The draw below uses the literal 10,
        // which must match the number of words.
        const char* words[] = {"order",
                               "caf\xe9",
                               "total=12",
                               "Stra\xdf"
                               "e",
                               "quantity",
                               "na\xefve",
                               "the",
                               "and",
                               "price",
                               "r\xe9sum\xe9"};
        std::mt19937 random(6);
        std::size_t line = 0;
        // The size is checked before a word is added. With words of at most 8 bytes and a line
        // break of 2, the text ends at most 9 bytes above Size.
        while (d.size() < Size) {
            const char* w = words[random() % 10];
            d.insert(d.end(), w, w + std::char_traits<char>::length(w));
            line += std::char_traits<char>::length(w) + 1;
            // The limit is drawn anew after each word, from 40 to 199. At a length of 120 about
            // half the draws end the line, and from 200 on all of them do.
            if (line > 40 + random() % 160) {
                d.push_back('\r');
                d.push_back('\n');
                line = 0;
            } else {
                d.push_back(' ');
            }
        }
        return d;
    }();
    return data;
}

template <typename Encoder>
void encode(benchmark::State& state, const std::vector<std::uint8_t>& data) {
    platform::MemoryStream source(data);
    mail::TStringList lines;
    for (auto _ : state) {
        // The encoder reads the shared source to its end, so without the rewind later iterations
        // would have nothing to encode.
        source.seek(0);
        Encoder encoder(source, lines);
        encoder.Encode();
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
    // Given as the bytes of one run; the library multiplies by the iterations and divides by the
    // time.
    state.counters["MB_per_second"] = benchmark::Counter(
        static_cast<double>(data.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = static_cast<double>(lines.size());
}

void BM_Base64(benchmark::State& state) {
    encode<mail::TBase64>(state, binary());
}
void BM_UUCode(benchmark::State& state) {
    encode<mail::TUUCode>(state, binary());
}
// Quoted-printable leaves most printable ASCII as it is and writes other bytes as three
// characters. Random bytes would be nearly all escapes, so this one gets text.
void BM_QuotedPrintable(benchmark::State& state) {
    encode<mail::TQuotedPrintable>(state, text());
}

BENCHMARK(BM_Base64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotedPrintable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UUCode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
