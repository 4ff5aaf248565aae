// bench_viewer: the viewer control as a reader meets it, offscreen. For each
// page: a fresh THTMLViewer of 800 x 600 is shown, LoadFile runs and the panel
// paints once (the time to first paint, split into parse, layout and paint),
// then the page is scrolled one unit at a time and each step's repaint is
// timed along with the rows it painted. One key=value line per page, as
// bench/compare/run.sh reads them beside Chromium's figures.
//
//   bench_viewer [--reps N] [--scroll-steps N] PAGE.htm...

#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> V) {
    if (V.empty()) return 0;
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

long ResidentKb() {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0) return std::stol(Line.substr(6));
    return 0;
}

long PeakKb() {
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_maxrss;
}

// Remembers the rows of every paint of the panel.
class PaintWatch : public QObject {
public:
    int Paints = 0;
    int Rows = 0;
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            ++Paints;
            Rows += static_cast<QPaintEvent*>(Event)->rect().height();
        }
        return false;
    }
};

struct Run {
    double Load = 0, Layout = 0, Paint = 0;
};

Run FirstPaint(const std::string& Page) {
    viewer::THTMLViewer Viewer;
    Viewer.resize(800, 600);
    Viewer.show();
    QCoreApplication::processEvents();
    QElapsedTimer Clock;
    double LayoutStart = 0, LayoutMs = 0;
    Viewer.OnProcessing = [&](viewer::THTMLViewer*, bool On) {
        if (On)
            LayoutStart = Clock.nsecsElapsed() / 1e6;
        else
            LayoutMs += Clock.nsecsElapsed() / 1e6 - LayoutStart;
    };
    Clock.start();
    Viewer.LoadFile(Page);
    const double Loaded = Clock.nsecsElapsed() / 1e6;
    Viewer.PaintPanel()->repaint();
    const double Painted = Clock.nsecsElapsed() / 1e6;
    return {Loaded, LayoutMs, Painted - Loaded};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    int Reps = 3, Steps = 50;
    std::vector<std::string> Pages;
    for (int I = 1; I < argc; ++I) {
        const std::string A = argv[I];
        if ((A == "--reps" || A == "--scroll-steps") && I + 1 < argc)
            (A == "--reps" ? Reps : Steps) = std::max(1, std::atoi(argv[++I]));
        else
            Pages.push_back(A);
    }
    if (Pages.empty()) {
        std::cerr << "usage: bench_viewer [--reps N] [--scroll-steps N] PAGE.htm...\n";
        return 2;
    }
    {
        // Fonts, styles and the window system are set up once per program:
        // a small page first, so what is measured after it is the page's.
        viewer::THTMLViewer Warm;
        Warm.resize(800, 600);
        Warm.show();
        Warm.LoadLines({"<H1>Warm</H1><P>up <B>with</B> <I>a</I> <TT>few</TT> faces"});
        Warm.PaintPanel()->repaint();
    }
    for (const std::string& Page : Pages) {
        const std::string Name = std::filesystem::path(Page).filename().string();
        const long Before = ResidentKb();
        std::vector<double> Total, Parse, Layout, Paint;
        try {
            for (int R = 0; R < Reps; ++R) {
                const Run Once = FirstPaint(Page);
                Total.push_back(Once.Load + Once.Paint);
                Parse.push_back(Once.Load - Once.Layout);
                Layout.push_back(Once.Layout);
                Paint.push_back(Once.Paint);
            }
        } catch (const std::exception& E) {
            std::cout << "engine=quillpost-view page=" << Name << " status=failed\n";
            std::cerr << Name << ": " << E.what() << "\n";
            continue;
        }

        // Scrolling: one unit (16 pixels) per step, each flushed to the
        // screen; the rows painted show whether only the strip was drawn.
        viewer::THTMLViewer Viewer;
        Viewer.resize(800, 600);
        Viewer.show();
        Viewer.LoadFile(Page);
        Viewer.PaintPanel()->repaint();
        const long Loaded = ResidentKb();
        PaintWatch Watch;
        Viewer.PaintPanel()->installEventFilter(&Watch);
        std::vector<double> Scroll;
        QElapsedTimer Clock;
        for (int S = 0; S < Steps && Viewer.VertBar()->value() < Viewer.VertBar()->maximum(); ++S) {
            Clock.start();
            Viewer.VertBar()->setValue(Viewer.VertBar()->value() + 1);
            QCoreApplication::processEvents();
            Scroll.push_back(Clock.nsecsElapsed() / 1e6);
        }
        std::printf("engine=quillpost-view page=%s status=ok runs=%d first_paint_ms=%.2f "
                    "parse_ms=%.2f layout_ms=%.2f paint_ms=%.2f scroll_ms=%.3f "
                    "scroll_rows=%d scroll_paints=%d rss_before_kb=%ld rss_loaded_kb=%ld "
                    "peak_rss_kb=%ld\n",
                    Name.c_str(), Reps, Median(Total), Median(Parse), Median(Layout), Median(Paint),
                    Median(Scroll),
                    Scroll.empty() ? 0 : Watch.Rows / static_cast<int>(Scroll.size()), Watch.Paints,
                    Before, Loaded, PeakKb());
        std::fflush(stdout);
    }
    return 0;
}
