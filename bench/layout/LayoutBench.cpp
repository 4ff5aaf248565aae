// Parse + layout of generated pages of ordinary content (paragraphs,
// headings, lists, links, inline and floating images, PRE, small tables).
//
//   bench_layout [--pages DIR] [benchmark options]
//
// Pages are generated into DIR (default a folder under /tmp) by
// bench/compare/genpage.py unless they are there already. Besides time each
// run reports PeakBytes, the most heap the parse and layout held at once,
// and PeakPerPageByte, that figure over the page's size.

#include "layout/SectionList.h"
#include "parser/HtmlParser.h"

#include "platform/QtCanvas.h"
#include "platform/QtImage.h"
#include "platform/TestCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <new>
#include <string>

// Heap accounting: every operator new of the process is counted, so the
// figure covers the model, the parser and Qt's font tables alike.
namespace {
std::atomic<std::int64_t> Live{0}, Peak{0};

void* Count(void* P) {
    if (!P) throw std::bad_alloc();
    const std::int64_t N = Live += static_cast<std::int64_t>(malloc_usable_size(P));
    std::int64_t Old = Peak.load();
    while (N > Old && !Peak.compare_exchange_weak(Old, N)) {
    }
    return P;
}
} // namespace

void* operator new(std::size_t N) {
    return Count(std::malloc(N ? N : 1));
}
void* operator new[](std::size_t N) {
    return Count(std::malloc(N ? N : 1));
}
void operator delete(void* P) noexcept {
    if (!P) return;
    Live -= static_cast<std::int64_t>(malloc_usable_size(P));
    std::free(P);
}
void operator delete[](void* P) noexcept {
    operator delete(P);
}
void operator delete(void* P, std::size_t) noexcept {
    operator delete(P);
}
void operator delete[](void* P, std::size_t) noexcept {
    operator delete(P);
}

namespace {

std::string PagesDir = "/tmp/quillpost-bench-layout";
platform::QtImageDecoder Decoder;

std::string PageFor(int MiB) {
    const std::string File = PagesDir + "/ordinary-" + std::to_string(MiB) + "mb.htm";
    if (!std::filesystem::exists(File)) {
        std::filesystem::create_directories(PagesDir);
        const std::string Cmd = std::string("python3 '") + QP_GENPAGE + "' '" + PagesDir +
                                "' ordinary " + std::to_string(MiB) + " >/dev/null";
        if (std::system(Cmd.c_str()) != 0 || !std::filesystem::exists(File)) return {};
    }
    return File;
}

// One parse and layout at window width 800 (layout width 780).
template <class MakeCanvas> void ParseAndLayout(benchmark::State& State, MakeCanvas Make) {
    const int MiB = static_cast<int>(State.range(0));
    const std::string File = PageFor(MiB);
    if (File.empty()) {
        State.SkipWithError("cannot generate the page (python3 and bench/compare/genpage.py)");
        return;
    }
    std::int64_t Height = 0, PeakBytes = 0, ModelBytes = 0, ParsePeak = 0;
    double ParseSeconds = 0, LayoutSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : State) {
        const std::int64_t Base = Live.load();
        Peak = Base;
        {
            layout::TSectionList Doc;
            Doc.Decoder = &Decoder;
            Doc.BaseFolder = std::filesystem::path(File).parent_path().string();
            // NOIMG=1 lays out with images off: no picture is read.
            const char* NoImg = std::getenv("NOIMG");
            Doc.ImagesShown = !NoImg || !*NoImg;
            parser::TAnchorNames Anchors;
            const auto T0 = Clock::now();
            parser::ParseHtmlFile(Doc, Anchors, File);
            const auto T1 = Clock::now();
            ParsePeak = Peak.load() - Base;
            ModelBytes = Live.load() - Base;
            int ScrollWidth = 0;
            std::int32_t NextPos = 0;
            Make(
                [&](platform::Canvas& C) { Height = Doc.Reflow(C, 0, 780, ScrollWidth, NextPos); });
            ParseSeconds += std::chrono::duration<double>(T1 - T0).count();
            LayoutSeconds += std::chrono::duration<double>(Clock::now() - T1).count();
            PeakBytes = Peak.load() - Base;
        }
    }
    const double PageBytes = static_cast<double>(std::filesystem::file_size(File));
    State.counters["PageBytes"] = PageBytes;
    // Per iteration; the layout share includes making the canvas.
    State.counters["ParseSeconds"] =
        benchmark::Counter(ParseSeconds, benchmark::Counter::kAvgIterations);
    State.counters["LayoutSeconds"] =
        benchmark::Counter(LayoutSeconds, benchmark::Counter::kAvgIterations);
    State.counters["PeakBytes"] = static_cast<double>(PeakBytes);
    State.counters["ParsePeakBytes"] = static_cast<double>(ParsePeak);
    State.counters["ModelBytes"] = static_cast<double>(ModelBytes);
    State.counters["PeakPerPageByte"] = static_cast<double>(PeakBytes) / PageBytes;
    State.counters["Height"] = static_cast<double>(Height);
    State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * PageBytes));
}

void BM_TestCanvas(benchmark::State& State) {
    ParseAndLayout(State, [](auto Run) {
        platform::TestCanvas Canvas;
        Canvas.recording = false;
        Run(Canvas);
    });
}

void BM_QtCanvas(benchmark::State& State) {
    ParseAndLayout(State, [](auto Run) {
        QImage Probe(1, 1, QImage::Format_RGB32);
        QPainter Painter(&Probe);
        platform::QtCanvas Canvas(Painter);
        Run(Canvas);
    });
}

BENCHMARK(BM_TestCanvas)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtCanvas)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int I = 1; I + 1 < argc; ++I)
        if (std::string(argv[I]) == "--pages") {
            PagesDir = argv[I + 1];
            for (int J = I; J + 2 <= argc; ++J) argv[J] = argv[J + 2];
            argc -= 2;
            break;
        }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
