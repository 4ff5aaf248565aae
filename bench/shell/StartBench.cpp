// Start of a compiled web to its first painted page, beside a Qt "hello
// world" window, and page-to-page navigation inside a compiled web.
//
//   bench_shell_start QUILLPOST STORE_TOOL HELLO DEMO_WEB [RUNS]
//
// Each start is a whole process, from its launch until it reports its first
// paint on standard output (splash off, as with a context number). The big
// web is generated with 10,000 pages and packed with `quillpost-store pack
// --stub`.
#include "bench/shell/StartTiming.h"
#include "shell/Links.h"
#include "shell/MainForm.h"
#include "shell/Pages.h"
#include "viewer/HtmlViewer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchstart::Figure;
using benchstart::starts;

// Pages of ordinary size that link to their neighbours, in folders of 100.
void generateWeb(const QString& root, int pages) {
    for (int i = 0; i < pages; ++i) {
        const QString dir = QString("%1/part%2").arg(root).arg(i / 100);
        QDir().mkpath(dir);
        QFile f(QString("%1/page%2.htm").arg(dir).arg(i));
        f.open(QIODevice::WriteOnly);
        QString body =
            QString("<html><head><title>Page %1</title></head><body><h2>Page %1</h2>").arg(i);
        for (int p = 0; p < 12; ++p)
            body += QString("<p>Paragraph %1 of page %2 with <b>bold</b> and <i>italic</i> words, "
                            "a link to <a href=\"../part%3/page%4.htm\">the next page</a> and "
                            "some more text to fill the line.</p>")
                        .arg(p)
                        .arg(i)
                        .arg((i + 1) % pages / 100)
                        .arg((i + 1) % pages);
        f.write((body + "</body></html>").toLatin1());
    }
    QFile start(root + "/index.htm");
    start.open(QIODevice::WriteOnly);
    start.write("<html><head><title>Start</title></head><body><h1>A big web</h1>"
                "<p><a href=\"part0/page0.htm\">First page</a></p></body></html>");
}

QString pack(const QString& tool, const QString& dir, const QString& out, const QString& stub,
             const QString& start) {
    QProcess p;
    p.start(tool, {"pack", dir, out, "--stub", stub, "--start", start});
    p.waitForFinished(600000);
    QFile::setPermissions(out, QFile::permissions(out) | QFileDevice::ExeOwner);
    return out;
}

// Page to page inside a compiled web, through the window's link handling:
// `link(i)` names page i relative to page i - 1.
double pageToPageMs(const QString& web, int steps, const std::function<std::string(int)>& link) {
    shell::StartOptions o;
    o.executable = web;
    o.showAbout = false;
    shell::TMainForm form(o);
    form.resize(800, 600);
    form.show();
    QApplication::processEvents();
    bool handled = false;
    form.Links().HotSpotClick(form.Viewer(), link(0).substr(3), handled);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= steps; ++i) {
        form.Links().HotSpotClick(form.Viewer(), link(i), handled);
        form.Viewer()->repaint(); // the paint of the new page belongs to the step
    }
    const double ms = timer.nsecsElapsed() / 1e6 / steps;
    const std::string last = link(steps).substr(link(steps).rfind('/') + 1);
    if (QString::fromStdString(form.Pages().CurrentPage())
                .compare(QString::fromStdString(last), Qt::CaseInsensitive) != 0 &&
        !QString::fromStdString(form.Pages().CurrentPage())
             .endsWith(QString::fromStdString(last), Qt::CaseInsensitive))
        std::fprintf(stderr, "navigation went astray: at %s\n", form.Pages().CurrentPage().c_str());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s QUILLPOST STORE_TOOL HELLO DEMO_WEB [RUNS [WEB]]\n",
                     argv[0]);
        return 1;
    }
    const QString quillpost = argv[1], tool = argv[2], hello = argv[3], demo = argv[4];
    const int runs = argc > 5 ? std::max(1, atoi(argv[5])) : 15;
    QTemporaryDir tmp;
    qputenv("XDG_CONFIG_HOME", tmp.filePath("config").toLocal8Bit());
    const QString demoWeb = pack(tool, demo, tmp.filePath("demo"), quillpost, "QUILLPOST.HTM");
    generateWeb(tmp.filePath("big"), 10000);
    const QString bigWeb =
        pack(tool, tmp.filePath("big"), tmp.filePath("bigweb"), quillpost, "INDEX.HTM");
    const QStringList args = {"1", "--exit-after-paint"};
    const Figure floor = starts(hello, {}, runs);
    const Figure small = starts(demoWeb, args, runs);
    const Figure big = starts(bigWeb, args, runs);
    std::printf("start to first paint, ms (median / best of %d)\n", runs);
    std::printf("  Qt hello world window     %7.1f / %7.1f\n", floor.median, floor.best);
    std::printf("  demo web (%lld KB)        %7.1f / %7.1f\n", QFileInfo(demoWeb).size() / 1024,
                small.median, small.best);
    std::printf("  10,000-page web (%lld KB) %7.1f / %7.1f\n", QFileInfo(bigWeb).size() / 1024,
                big.median, big.best);
    std::printf(
        "page to page in the 10,000-page web: %.2f ms\n", pageToPageMs(bigWeb, 200, [](int i) {
            return "../part" + std::to_string(i / 100) + "/page" + std::to_string(i) + ".htm";
        }));
    // A web compiled from bench/search/make-web.py, whose pages are
    // s<N/100>/p<N>.htm: its start and page to page far into it.
    if (argc > 6) {
        const QString given = argv[6];
        const Figure start = starts(given, args, runs);
        std::printf("  %s: start to first paint %7.1f / %7.1f ms\n", argv[6], start.median,
                    start.best);
        std::printf("  page to page in it: %.2f ms\n", pageToPageMs(given, 200, [](int i) {
                        const int page = 500000 + i;
                        return "../s" + std::to_string(page / 100) + "/p" + std::to_string(page) +
                               ".htm";
                    }));
    }
    return 0;
}
