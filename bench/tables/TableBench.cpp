// Parse and layout of big and deeply nested tables with QtCanvas, on the
// pages bench/compare/genpage.py writes for every engine compared.
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/QtCanvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// The generated pages, made once per run in a private folder.
class Pages {
public:
    // The error_code overload keeps a failed removal from throwing out of a destructor; dir_ is
    // still empty when no page was ever asked for.
    ~Pages() {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Returns the path of the page for these arguments, generating it at first use. The benchmark
    // library may call a benchmark function several times while it settles the iteration count,
    // and the key, such as "table-2000x8", lets those calls and BM_TableLayout share one file. The
    // reference stays good because map nodes don't move.
    const std::string& get(const std::string& kind, int a, int b = 0) {
        const std::string key = kind + "-" + std::to_string(a) + "x" + std::to_string(b);
        auto it = paths_.find(key);
        if (it != paths_.end()) return it->second;
        if (dir_.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "qp-bench-tables-XXXXXX").string();
            // mkdtemp writes the final name over the X's in tmpl, so dir_ is set only after it
            // succeeds.
            if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
            dir_ = tmpl;
        }
        const fs::path out = dir_ / key;
        // The paths are in single quotes for the shell, but kind goes in bare and must stay a
        // plain word.
        std::string cmd = std::string("'") + QP_PYTHON + "' '" + QP_GENPAGE + "' '" + out.string() +
                          "' " + kind + " " + std::to_string(a);
        // A zero b is left off the command, as for "nested", which passes only its depth.
        if (b) cmd.append(" ").append(std::to_string(b));
        cmd += " >/dev/null";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("genpage.py failed");
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".htm") return paths_[key] = e.path().string();
        throw std::runtime_error("genpage.py wrote no page");
    }

private:
    fs::path dir_;
    std::map<std::string, std::string> paths_;
};

Pages& pages() {
    static Pages p;
    return p;
}

// The viewer's layout: width 800 less the 20 it keeps for the scroll bar.
struct Surface {
    // Order matters: the painter draws on the image and the canvas on the painter, and destruction
    // in reverse ends the painter before its image goes.
    QImage image{800, 600, QImage::Format_RGB32};
    QPainter painter{&image};
    platform::QtCanvas canvas{painter};
};

std::int32_t layOut(layout::TSectionList& doc, platform::Canvas& canvas) {
    int scrollWidth = 0;
    std::int32_t next = 0;
    return doc.Reflow(canvas, 0, 780, scrollWidth, next);
}

void parseAndLayOut(benchmark::State& state, const std::string& path) {
    // Navigation start to finished layout, as the peers are timed: the
    // document's teardown is left out.
    Surface s;
    for (auto _ : state) {
        // Each iteration parses into a new document, so no earlier layout is reused.
        auto doc = std::make_unique<layout::TSectionList>();
        parser::TAnchorNames anchors;
        parser::ParseHtmlFile(*doc, anchors, path);
        benchmark::DoNotOptimize(layOut(*doc, s.canvas));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

// Parses once outside the timed loop, then reflows the same document each iteration, so all but
// the first reflow meet one already laid out.
void layOutOnly(benchmark::State& state, const std::string& path) {
    Surface s;
    layout::TSectionList doc;
    parser::TAnchorNames anchors;
    parser::ParseHtmlFile(doc, anchors, path);
    for (auto _ : state) benchmark::DoNotOptimize(layOut(doc, s.canvas));
}

void BM_TableParseLayout(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    parseAndLayOut(state, pages().get("table", rows, 8));
    // N for the linear fit is cells, not rows: 250 rows of 8 columns give 2000.
    state.SetComplexityN(rows * 8);
    state.counters["cells"] = rows * 8;
}
BENCHMARK(BM_TableParseLayout)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_TableLayout(benchmark::State& state) {
    layOutOnly(state, pages().get("table", static_cast<int>(state.range(0)), 8));
}
BENCHMARK(BM_TableLayout)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_NestedParseLayout(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    parseAndLayOut(state, pages().get("nested", depth));
    state.SetComplexityN(depth);
}
BENCHMARK(BM_NestedParseLayout)
    ->Arg(12)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

void BM_NestedLayout(benchmark::State& state) {
    layOutOnly(state, pages().get("nested", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_NestedLayout)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so the default must be
    // set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
