// Print-all of a generated 200-page web into one PDF with its outline: the
// store look-up and expansion, parse, the screen layout, the printer layout of
// the copy, drawing every sheet, Qt's PDF writer and qpdf's outline pass.
//
//   bench_printing [benchmark options]
//
// Each page has a heading, paragraphs with bold and italic runs, a list and a
// bordered table: about two A4 sheets. Counters: Topics and Sheets per second.

#include "shell/PrintAll.h"
#include "shell/PrintDocument.h"
#include "web/PrintAllList.h"

#include "store/WebWriter.h"
#include "viewer/Printing.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// Joins the words with single spaces and none at either end; a Count of 0 gives an empty string.
std::string words(std::mt19937& Random, int Count) {
    static const char* const Vocabulary[] = {"order", "paper",  "quill", "the",   "of",
                                             "print", "letter", "and",   "sheet", "form",
                                             "page",  "web",    "a",     "topic", "ink"};
    std::string Text;
    for (int I = 0; I < Count; ++I) {
        if (I) Text += ' ';
        // The remainder picks one of the 15 words: a draw of 32 gives 32 % 15 = 2, "quill".
        Text += Vocabulary[Random() % std::size(Vocabulary)];
    }
    return Text;
}

std::string page(int N, std::mt19937& Random) {
    std::string H = "<html><head><title>Topic " + std::to_string(N) +
                    "</title></head><body><h1>Topic " + std::to_string(N) + "</h1>";
    // Each paragraph has 40 + 5 + 5 + 40 = 90 words, so the ten make 900 a page.
    for (int P = 0; P < 10; ++P)
        H += "<p>" + words(Random, 40) + " <b>" + words(Random, 5) + "</b> <i>" + words(Random, 5) +
             "</i> " + words(Random, 40) + "</p>";
    H += "<ul>";
    // The items have no end tag; HTML lets the next item or the end of the list close them.
    for (int I = 0; I < 8; ++I) H += "<li>" + words(Random, 8);
    H += "</ul><table border=1 cellpadding=2>";
    for (int R = 0; R < 6; ++R) {
        H += "<tr>";
        for (int C = 0; C < 4; ++C) H += "<td>" + words(Random, 3) + "</td>";
        H += "</tr>";
    }
    return H + "</table></body></html>";
}

void BM_PrintAllToPdf(benchmark::State& State) {
    const int Pages = static_cast<int>(State.range(0));
    // The web is built once in memory, before the timing loop, and the bytes must outlive the
    // reader that is opened on them.
    platform::MemoryStream WebBytes;
    {
        // A fixed seed gives the same web on every run of the program, so figures from different
        // runs can be compared.
        std::mt19937 Random(21);
        store::TCompress Compressor;
        store::WebWriter Writer(WebBytes, Compressor);
        for (int N = 1; N <= Pages; ++N) {
            const std::string Html = page(N, Random);
            platform::MemoryStream Source(std::vector<std::uint8_t>(Html.begin(), Html.end()));
            store::TCompDef Def;
            // Numbers the topics from 1 to Pages in the order they are added; PrintAllList later
            // gets only the directory to work from.
            Def.PrintSequence = N;
            Writer.addFile("TOPIC" + std::to_string(N) + ".HTM", Source, Def);
        }
        // The web has to be finished before WebReader opens the same bytes.
        Writer.finish({});
    }
    store::WebReader Web(WebBytes);
    QTemporaryDir Dir;
    const std::string Out = (Dir.path() + "/all.pdf").toStdString();
    int Sheets = 0;
    for (auto _ : State) {
        // A new document for each iteration, declared outside the callback because the loaders
        // capture it by reference.
        shell::TPrintDocument Doc;
        shell::WritePdf(Out, [&](viewer::TPrintJob& Job) {
            auto Outline = shell::PrintAll(
                web::PrintAllList(Web.directory()),
                shell::DocumentLoader(
                    Doc, [&](const std::string& N) { return shell::LoadWebPage(Web, N, {}, Doc); }),
                Job);
            // Read only after PrintAll has returned, when all topics have been printed and the
            // count is final.
            Sheets = Job.Sheets();
            return Outline;
        });
    }
    // This kind of counter is multiplied by the iterations and divided by the time: 200 topics, 4
    // iterations and 8 seconds give 100 a second.
    State.counters["Topics"] = benchmark::Counter(static_cast<double>(Pages),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    State.counters["Sheets"] = benchmark::Counter(static_cast<double>(Sheets),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    State.counters["SheetsPerRun"] = Sheets;
}
// Rates and times use the wall clock, so waiting for the PDF to be written counts too, not just
// the main thread's processor time.
BENCHMARK(BM_PrintAllToPdf)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
