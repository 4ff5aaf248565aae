// The side panel of a generated web of 10,000 pages (and a contents page
// listing them all), compiled as File/Compile compiles it: how long
// View/Contents takes to show the contents tree (the stored entry read, the
// tree laid out and painted), each keystroke of the index filter, and, the
// peer, how long Edit/Search Web takes to open the same web's stored index
// and list a search; also the contents of the web read from disk. A small
// harness: best of five runs, each in a new window.
//
//   bench_navigation [PAGES]      (default 10000; offscreen unless a display is asked for)

#include "compiler/WebCompiler.h"
#include "platform/QtGifConverter.h"
#include "search/CompileIndexer.h"
#include "shell/MainForm.h"
#include "web/OwnerNumber.h"
#include "web/WebNavigation.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

double milliseconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Page i: a title, three headings with anchors and two keywords of a
// thousand, so a keyword leads to about twenty pages.
std::string page(std::size_t i) {
    const std::string n = std::to_string(i);
    std::string html = "<HTML><HEAD><TITLE>Page " + n +
                       "</TITLE><META NAME=\"keywords\" CONTENT=\"" + "keyword" +
                       std::to_string(i % 1000) + ", topic " + std::to_string(i * 7 % 1000) +
                       "\"></HEAD><BODY>\r\n<H1>Page " + n + "</H1>\r\n";
    for (int h = 1; h <= 3; ++h) {
        html += "<H2 ID=\"s" + std::to_string(h) + "\">Section " + std::to_string(h) + " of " + n +
                "</H2>\r\n<P>";
        for (int w = 0; w < 60; ++w) html += "word" + std::to_string((i + w * h) % 5000) + " ";
        html += "</P>\r\n";
    }
    return html + "</BODY></HTML>\r\n";
}

void writeWeb(const fs::path& dir, std::size_t count, bool withContentsPage) {
    std::string toc = "<HTML><HEAD><TITLE>Contents</TITLE></HEAD><BODY><UL>\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string folder = "s" + std::to_string(i / 100);
        const std::string name = folder + "/p" + std::to_string(i) + ".htm";
        if (i % 100 == 0)
            toc +=
                std::string(i ? "</UL>" : "") + "<LI>Part " + std::to_string(i / 100) + "<UL>\r\n";
        toc += "<LI><A HREF=\"" + name + "\">Page " + std::to_string(i) + "</A>\r\n";
        fs::create_directories(dir / folder);
        std::ofstream(dir / name, std::ios::binary) << page(i);
    }
    std::ofstream(dir / "index.htm") << "<HTML><BODY>Start</BODY></HTML>\r\n";
    if (withContentsPage) std::ofstream(dir / "toc.htm") << toc << "</UL></UL></BODY></HTML>\r\n";
}

void compile(const fs::path& web, const fs::path& target, const QString& program) {
    platform::QtGifConverter gifs;
    search::CompileIndexer indexer;
    web::NavigationCollector navigation;
    compiler::CompileRequest r;
    r.StartFile = web / "index.htm";
    r.Program = program.toStdString();
    r.Target = target;
    r.Gifs = &gifs;
    r.Options.ToolbarShown = true;
    r.OwnerNumber = 1;
    r.Collectors = {&indexer, &navigation};
    compiler::compileWeb(r);
}

shell::StartOptions startOn(const QString& program) {
    shell::StartOptions o;
    o.executable = program;
    o.showAbout = false;
    o.handOffMilliseconds = 0;
    o.splashMilliseconds = 0;
    return o;
}

// Until the window has laid out and painted what changed.
void settle(QWidget& window) {
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
}

struct Best {
    double value = 1e9;
    void take(double v) { value = std::min(value, v); }
};

int measure(const QString& program, const fs::path& web, std::size_t pages, double compileMs,
            bool withContentsPage) {

    Best contents, filter, search, folder;
    std::size_t nodes = 0;
    for (int run = 0; run < 5; ++run) {
        // Each window as on a first start: the panel hidden, at Contents.
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost").clear();
        {
            shell::TMainForm form(startOn(program));
            form.resize(900, 600);
            form.show();
            settle(form);
            if (!form.WebMode())
                return std::fprintf(stderr, "%s is no web\n", qPrintable(program)), 1;
            auto* tree = form.findChild<QTreeView*>("tvContents");
            contents.take(milliseconds([&] {
                form.action("mContents")->trigger();
                settle(form);
            }));
            nodes = std::size_t(tree->model()->rowCount());
            // Each keystroke of "keyword12", the list shown again after each.
            auto* field = form.findChild<QLineEdit*>("ebIndex");
            form.findChild<QDockWidget*>("SidePanel")->show();
            const QString typed = "keyword12";
            double slowest = 0;
            for (int k = 1; k <= typed.size(); ++k)
                slowest = std::max(slowest, milliseconds([&] {
                                       field->setText(typed.left(k));
                                       settle(form);
                                   }));
            filter.take(slowest);
        }
        {
            shell::TMainForm form(startOn(program));
            form.resize(900, 600);
            form.show();
            settle(form);
            auto* status = form.findChild<QLabel*>("lSearchStatus");
            search.take(milliseconds([&] {
                form.action("mSearchWeb")->trigger();
                auto* query = form.findChild<QLineEdit*>("ebSearch");
                query->setText("word42");
                emit query->returnPressed();
                while (!status->text().contains("found")) QApplication::processEvents();
                settle(form);
            }));
        }
        folder.take(milliseconds([&] { web::navigationOfFolder(web); }));
    }
    std::printf("\nweb: %zu pages, %s (%zu entries at the top); compiled in %.0f ms (index and "
                "contents)\n",
                pages, withContentsPage ? "a contents page of them all" : "in print order", nodes,
                compileMs);
    std::printf("View/Contents of the compiled web, tree shown        %8.1f ms  (goal: 100)\n",
                contents.value);
    std::printf("index filter, slowest keystroke of \"keyword12\"       %8.1f ms\n", filter.value);
    std::printf("Search Web opened and a first search listed (peer)   %8.1f ms\n", search.value);
    std::printf("contents and index of the web read from disk         %8.1f ms\n", folder.value);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); // the reader's settings stay theirs
    QApplication app(argc, argv);
    const std::size_t pages = argc > 1 ? std::stoul(argv[1]) : 10000;
    QTemporaryDir work;
    for (bool withContentsPage : {true, false}) {
        const fs::path web =
            fs::path(work.path().toStdString()) / (withContentsPage ? "toc" : "order");
        const fs::path compiled = web.string() + ".exe";
        writeWeb(web, pages, withContentsPage);
        const double compileMs =
            milliseconds([&] { compile(web, compiled, QCoreApplication::applicationFilePath()); });
        if (measure(QString::fromStdString(compiled.string()), web, pages, compileMs,
                    withContentsPage) != 0)
            return 1;
    }
    return 0;
}
