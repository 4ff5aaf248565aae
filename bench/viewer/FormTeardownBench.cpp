// bench_form_teardown: leaving a page of many form controls, offscreen. For
// each count N a page of N text inputs is shown, its events run, and then a
// plain page replaces it; "leave" is the replacement, "delete" the deletion
// of the controls' windows that follows in the next turn of events. A cost
// per control that stays flat as N grows is linear.
//
//   bench_form_teardown [N...]     (default 5000 20000 50000)

#include "viewer/HtmlViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::stoi(argv[i]));
    if (counts.empty()) counts = {5000, 20000, 50000};
    QTemporaryDir folder;
    for (const int n : counts) {
        viewer::THTMLViewer viewer;
        viewer.resize(800, 600);
        viewer.show();
        std::string page = "<FORM>";
        for (int i = 0; i < n; ++i) page += "<INPUT NAME=n" + std::to_string(i) + ">";
        const std::string file = folder.filePath("form.htm").toStdString();
        std::ofstream(file) << page;
        viewer.LoadFile(file);
        QCoreApplication::sendPostedEvents();
        QElapsedTimer clock;
        clock.start();
        viewer.LoadLines({"<P>A page without controls"});
        const double leave = clock.nsecsElapsed() / 1e6;
        clock.restart();
        QCoreApplication::sendPostedEvents();
        const double deleted = clock.nsecsElapsed() / 1e6;
        std::printf("controls=%d leave_ms=%.1f delete_ms=%.1f us_per_control=%.2f\n", n, leave,
                    deleted, (leave + deleted) * 1000 / n);
    }
}
