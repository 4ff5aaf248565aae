// quillpost-view: shows one page in the viewer control in a plain window, so
// the control can be tried on its own. Links inside the page are followed by
// the control itself. --grab saves the window's pixels once it has painted.

#include "dump/LayoutDump.h"
#include "platform/Stream.h"
#include "viewer/HtmlViewer.h"
#include "viewer/PageAccessible.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

const char* const Usage =
    "Usage: quillpost-view FILE.htm [options]\n"
    "\n"
    "Shows FILE.htm (FILE.htm#name: at that anchor) in the viewer control.\n"
    "Ctrl+A selects all text, Ctrl+C copies the selection.\n"
    "\n"
    "  --size WxH       window size in pixels (default 800x600)\n"
    "  --grab OUT.png   show the page, let it paint, save the window's pixels\n"
    "                   to OUT.png and exit\n"
    "  --dump-layout OUT.json\n"
    "                   with --grab, also write the page as the window laid it\n"
    "                   out, as JSON\n"
    "  --help           show this text\n";

struct Options {
    std::string File;
    int Width = 800, Height = 600;
    std::optional<std::string> Grab;
    std::optional<std::string> Dump;
};

// Returns false for anything but two whole numbers from 50 to 8000 around a small x. W and H may
// already be changed by then, so the caller must drop them on failure, as ParseOptions does.
bool ParseSize(const std::string& Text, int& W, int& H) {
    const auto X = Text.find('x');
    if (X == std::string::npos) return false;
    try {
        std::size_t UsedW = 0, UsedH = 0;
        W = std::stoi(Text.substr(0, X), &UsedW);
        H = std::stoi(Text.substr(X + 1), &UsedH);
        // stoi ignores trailing characters, so the counts it used are compared with the lengths.
        // In "800x600" X is 3 and both counts are 3; in "800x600px" the height uses 3 of 5
        // characters and is refused.
        return UsedW == X && UsedH == Text.size() - X - 1 && W >= 50 && H >= 50 && W <= 8000 &&
               H <= 8000;
    } catch (...) {
        return false;
    }
}

std::optional<Options> ParseOptions(const QStringList& Arguments) {
    Options O;
    for (qsizetype I = 1; I < Arguments.size(); ++I) {
        const std::string A = Arguments[I].toStdString();
        const bool HasValue = I + 1 < Arguments.size();
        if (A == "--size" && HasValue) {
            if (!ParseSize(Arguments[++I].toStdString(), O.Width, O.Height)) return std::nullopt;
        } else if (A == "--grab" && HasValue) {
            O.Grab = Arguments[++I].toStdString();
        } else if (A == "--dump-layout" && HasValue) {
            O.Dump = Arguments[++I].toStdString();
        } else if (!A.empty() && A[0] != '-' && O.File.empty()) {
            O.File = A;
        } else {
            return std::nullopt;
        }
    }
    if (O.File.empty() || (O.Dump && !O.Grab)) return std::nullopt;
    return O;
}

} // namespace

int main(int argc, char** argv) {
    // Help needs no screen, so it comes before Qt.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help") {
            std::cout << Usage;
            return 0;
        }
    QApplication App(argc, argv);
    App.setApplicationDisplayName("Quillpost");
    viewer::InstallPageAccessible();
    const std::optional<Options> O = ParseOptions(App.arguments());
    if (!O) {
        std::cerr << Usage;
        return 2;
    }

    QMainWindow Window;
    auto* Viewer = new viewer::THTMLViewer(&Window);
    Window.setCentralWidget(Viewer);
    Window.resize(O->Width, O->Height);
    Viewer->SetHistoryMaxCount(20);
    Viewer->OnHotSpotCovered = [&Window](viewer::THTMLViewer*, const std::string& Link) {
        Window.statusBar()->showMessage(QString::fromStdString(Link));
    };
    auto ShowTitle = [&Window, Viewer] {
        Window.setWindowTitle(QString::fromStdString(Viewer->PageTitle()) + " - Quillpost");
    };
    Viewer->OnHistoryChange = [&](viewer::THTMLViewer*) { ShowTitle(); };
    // The standard keys for what the control offers on its own.
    auto* Copy = Window.addAction("Copy");
    Copy->setShortcut(QKeySequence::Copy);
    QObject::connect(Copy, &QAction::triggered, [Viewer] { Viewer->CopySelection(); });
    auto* SelectAll = Window.addAction("Select All");
    SelectAll->setShortcut(QKeySequence::SelectAll);
    QObject::connect(SelectAll, &QAction::triggered, [Viewer] { Viewer->SelectAllText(); });
    Window.statusBar()->showMessage(" ");
    Window.show();
    try {
        Viewer->LoadFile(O->File);
    } catch (const std::exception& E) {
        std::cerr << "quillpost-view: " << E.what() << "\n";
        return 1;
    }
    ShowTitle();
    Viewer->setFocus();
    if (!O->Grab) return App.exec();

    // Painting happens in the event loop: let it run, then take the pixels.
    int Status = 0;
    QTimer::singleShot(300, [&] {
        const QImage Shot = Window.grab().toImage();
        if (!Shot.save(QString::fromStdString(*O->Grab), "PNG")) {
            std::cerr << "quillpost-view: cannot write " << *O->Grab << "\n";
            Status = 1;
        }
        // What the window laid out, to compare screens of other densities.
        if (O->Dump) {
            try {
                const std::string Json =
                    dump::DumpLayout(Viewer->SectionList(), Viewer->PageTitle(), Viewer->MaxVert(),
                                     Viewer->MaxHorz());
                platform::SaveFile Out(*O->Dump);
                Out.write({reinterpret_cast<const std::uint8_t*>(Json.data()), Json.size()});
                Out.commit();
            } catch (const std::exception& E) {
                std::cerr << "quillpost-view: " << E.what() << "\n";
                Status = 1;
            }
        }
        App.quit();
    });
    App.exec();
    return Status;
}
