// Scanner, parser and layout throughput on the generated benchmark pages
// (bench/compare/genpage.py) of 1, 4 and 16 MiB, with the test canvas and
// with QtCanvas on an image. Time should grow linearly with the page.
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/QtCanvas.h"
#include "platform/TestCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The page of Mib MiB, generated once per run into a temporary folder.
const std::string& Page(int Mib) {
    // A std::map keeps its elements in place, so the references handed out here stay valid when a
    // later call adds another size. An empty string means not loaded: after a failed generation
    // the next call tries again.
    static std::map<int, std::string> pages;
    auto& page = pages[Mib];
    if (!page.empty()) return page;
    const fs::path dir = fs::temp_directory_path() / "quillpost-bench-pages";
    const fs::path file = dir / ("ordinary-" + std::to_string(Mib) + "mb.htm");
    // A page file left in the temporary folder by an earlier run is used as it stands. After a
    // change to genpage.py, delete the folder to get new pages.
    if (!fs::exists(file)) {
        fs::create_directories(dir);
        const std::string cmd = "python3 '" QP_SOURCE_DIR "/bench/compare/genpage.py' '" +
                                dir.string() + "' ordinary " + std::to_string(Mib);
        // The string returned here is still empty, which each caller checks before its timing loop
        // to skip the benchmark with an error.
        if (std::system(cmd.c_str()) != 0) return page;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    page = s.str();
    return page;
}

platform::MemoryStream StreamOf(const std::string& s) {
    // Copies the whole text into a new vector. The benchmarks call this inside the timed loop, so
    // that copy is part of their figures.
    return platform::MemoryStream(std::vector<std::uint8_t>(s.begin(), s.end()));
}

void BM_Scan(benchmark::State& state) {
    const std::string& page = Page(static_cast<int>(state.range(0)));
    if (page.empty()) return state.SkipWithError("no page");
    for (auto _ : state) {
        auto stream = StreamOf(page);
        html::THtmlScanner s;
        s.SetStream(stream);
        s.Advance();
        std::size_t symbols = 0;
        // The count stops at syEof and leaves that symbol out.
        for (s.NextSymbol(); s.CurSym != html::syEof; s.NextSymbol()) ++symbols;
        benchmark::DoNotOptimize(symbols);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_Parse(benchmark::State& state) {
    const std::string& page = Page(static_cast<int>(state.range(0)));
    if (page.empty()) return state.SkipWithError("no page");
    for (auto _ : state) {
        auto stream = StreamOf(page);
        // The document and its anchors live for one iteration, so freeing the model is timed along
        // with building it.
        layout::TSectionList doc;
        parser::TAnchorNames anchors;
        parser::ParseHtmlStream(doc, anchors, stream);
        benchmark::DoNotOptimize(doc.Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

// Parse and lay out at width 800 (layout width 780, as in the viewer).
void ParseAndLayout(benchmark::State& state, platform::Canvas& canvas) {
    const std::string& page = Page(static_cast<int>(state.range(0)));
    if (page.empty()) return state.SkipWithError("no page");
    const fs::path folder = fs::temp_directory_path() / "quillpost-bench-pages";
    for (auto _ : state) {
        auto stream = StreamOf(page);
        layout::TSectionList doc;
        // The parser reads from memory here, so the document has to be told which folder the page
        // was generated in.
        doc.BaseFolder = folder.string();
        parser::TAnchorNames anchors;
        parser::ParseHtmlStream(doc, anchors, stream);
        int scrollWidth = 0;
        std::int32_t next = 0;
        benchmark::DoNotOptimize(doc.Reflow(canvas, 0, 780, scrollWidth, next));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_ParseLayoutTestCanvas(benchmark::State& state) {
    // One canvas serves all iterations, so making it is not timed.
    platform::TestCanvas canvas;
    canvas.recording = false;
    ParseAndLayout(state, canvas);
}

void BM_ParseLayoutQtCanvas(benchmark::State& state) {
    QImage image(800, 600, QImage::Format_RGB32);
    // The painter is declared after its image and so destroyed before it, as a QPainter must not
    // outlive the device it paints on.
    QPainter painter(&image);
    platform::QtCanvas canvas(painter);
    ParseAndLayout(state, canvas);
}

// The layout engine's most frequent question.
void BM_QtTextExtent(benchmark::State& state) {
    QImage image(100, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::QtCanvas canvas(painter);
    platform::Font f;
    f.name = "Times New Roman";
    f.pointSize = 12;
    // The font is set once outside the loop, leaving only textExtent to be timed.
    canvas.setFont(f);
    const std::u16string word = u"measurement ";
    for (auto _ : state) benchmark::DoNotOptimize(canvas.textExtent(word));
    // The rate counts UTF-16 units, 12 an iteration with the trailing space.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * word.size()));
}

} // namespace

// Arg is the page size in MiB, read back through state.range(0). Each size is four times the one
// before, so linear growth shows as fourfold time.
BENCHMARK(BM_Scan)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLayoutTestCanvas)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLayoutQtCanvas)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtTextExtent);

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which picks its platform plugin when constructed. A value
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
