// quillpost-render: parses one HTML file as the viewer does, lays it out and
// either paints it into a PNG or prints the laid-out model as JSON.

#include "viewer/DocumentView.h"
#include "viewer/FormPanel.h"

#include "dump/LayoutDump.h"
#include "parser/HtmlParser.h"

#include "layout/FormControls.h"
#include "layout/SectionList.h"

#include "platform/Exception.h"
#include "platform/QtCanvas.h"
#include "platform/TestCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

// Runs a page through a fixed sequence: options, document setup, parsing, layout, then the outputs
// asked for. The document and the layout result are shared by the outputs, so a single run may
// dump, paint and submit, in that order. The document reports to a small host object, which sends
// errors to standard error and submitted forms to standard output. Failures are thrown as
// exceptions, and main turns them into a message and status 1.
const char* const Usage =
    "Usage: quillpost-render FILE.htm [options]\n"
    "\n"
    "Parses FILE.htm as the viewer does, lays it out and paints or dumps it.\n"
    "\n"
    "  --width W        window width in pixels (default 800); the layout width\n"
    "                   is W - 20, as in the viewer\n"
    "  --font-size N    base font size in points (default 12)\n"
    "  --no-images      lay out with images off (placeholders)\n"
    "  --test-metrics   measure with the deterministic test canvas: a font of\n"
    "                   P points is 2P high and every character P wide\n"
    "  --png OUT.png    paint the whole document height into OUT.png, in strips;\n"
    "                   the file is written whole or not at all\n"
    "  --max-height H   refuse a picture taller than H pixels (default 1000000)\n"
    "  --dump-layout    print the laid-out model as JSON on standard output\n"
    "  --submit N       submit form N (0 is the first) with its initial values\n"
    "                   and print its Action, Method and result lines\n"
    "  --help           show this text\n"
    "\n"
    "Images are files relative to the page's folder. Errors exit with 1.\n";

// The defaults here are the ones the help text promises, so the two must change together.
struct Options {
    std::string File;
    int Width = 800;
    int FontSize = 12;
    bool Images = true;
    bool TestMetrics = false;
    std::optional<std::string> Png;
    std::int32_t MaxHeight = 1000000;
    bool Dump = false;
    // Zero names the first form, so only an empty optional can mean that no submission was asked
    // for.
    std::optional<int> Submit;
};

// Accepts text only when the number fills it: "12px" stops after 2 of 4 characters and is refused,
// as are words and numbers too large for int.
int ToInt(const std::string& Text, const char* Option) {
    std::size_t Used = 0;
    int V = 0;
    try {
        V = std::stoi(Text, &Used);
    } catch (...) {
        Used = 0;
    }
    // The word "needs" has an effect: main looks for it in the message to decide whether to print
    // the help text as well.
    if (Used != Text.size()) throw platform::Exception(std::string(Option) + " needs a number");
    return V;
}

// Reads all words before checking ranges, so the order of options and file does not matter. What
// it returns has a file name, sizes within their limits and at least one output to produce.
Options ParseOptions(int argc, char** argv) {
    Options O;
    for (int I = 1; I < argc; ++I) {
        const std::string A = argv[I];
        auto Next = [&]() -> std::string {
            if (I + 1 >= argc) throw platform::Exception(A + " needs a value");
            return argv[++I];
        };
        if (A == "--width")
            O.Width = ToInt(Next(), "--width");
        else if (A == "--font-size")
            O.FontSize = ToInt(Next(), "--font-size");
        else if (A == "--no-images")
            O.Images = false;
        else if (A == "--test-metrics")
            O.TestMetrics = true;
        else if (A == "--png")
            O.Png = Next();
        else if (A == "--max-height")
            O.MaxHeight = ToInt(Next(), "--max-height");
        else if (A == "--dump-layout")
            O.Dump = true;
        else if (A == "--submit")
            O.Submit = ToInt(Next(), "--submit");
        else if (!A.empty() && A[0] == '-')
            throw platform::Exception("unknown option " + A);
        else if (O.File.empty())
            O.File = A;
        else
            throw platform::Exception("only one file can be rendered");
    }
    if (O.File.empty()) throw platform::Exception("no file given");
    // The layout width is 20 less than the window width, so 21 is the smallest that leaves a pixel
    // to lay out in.
    if (O.Width < 21 || O.Width > 32000)
        throw platform::Exception("--width must lie from 21 to 32000");
    if (O.MaxHeight < 1) throw platform::Exception("--max-height must be at least 1");
    if (O.FontSize < 1 || O.FontSize > 200)
        throw platform::Exception("--font-size must lie from 1 to 200");
    if (!O.Png && !O.Dump && !O.Submit)
        throw platform::Exception("nothing to do: give --png, --dump-layout or --submit");
    return O;
}

// Errors go to standard error; a submission prints Action, Method and the
// result lines, as the viewer hands them over.
class RenderHost : public layout::TDocumentHost {
public:
    // Only prints and lets the caller go on, so an error reported this way does not by itself
    // change the exit status.
    void ShowError(const std::string& Message) override {
        std::cerr << "quillpost-render: " << Message << "\n";
    }
    void Submit(const std::string& Action, const std::string& Method,
                std::vector<std::string> Results) override {
        std::cout << "Action: " << Action << "\n"
                  << "Method: " << Method << "\n";
        for (const std::string& L : Results) std::cout << L << "\n";
    }
};

// --submit N: submits form N (0 is the first) with its initial values.
int SubmitForm(layout::TSectionList& Doc, int N) {
    // The negative case has to be caught before the cast to an unsigned index below, which would
    // turn -1 into a huge number.
    if (N < 0 || N >= static_cast<int>(Doc.DocForms.size()))
        throw platform::Exception("--submit " + std::to_string(N) + ": the page has " +
                                  std::to_string(Doc.DocForms.size()) + " forms");
    // Casting to a reference makes a mismatch throw std::bad_cast, which main reports like other
    // errors, where a pointer cast would need a null test.
    auto& Form = dynamic_cast<layout::ThtmlForm&>(*Doc.DocForms[static_cast<std::size_t>(N)]);
    Form.DoSubmit(std::string());
    return 0;
}

// Looks for --help before parsing, so help is shown even beside invalid options or without a file.
int Run(int argc, char** argv) {
    for (int I = 1; I < argc; ++I)
        if (std::string(argv[I]) == "--help") {
            std::cout << Usage;
            return 0;
        }
    const Options O = ParseOptions(argc, argv);
    if (!std::filesystem::is_regular_file(O.File))
        throw platform::Exception("cannot open " + O.File);

    // Painting with real fonts shows real controls; test metrics keep the
    // window-less stand-ins so their sizes stay the same on every machine.
    // The panel outlives the document, whose controls are its children.
    std::unique_ptr<viewer::FormPanel> Panel;
    if (O.Png && !O.TestMetrics) Panel = std::make_unique<viewer::FormPanel>();

    // Declared before the document, which keeps a pointer to it, and so destroyed after it.
    RenderHost Host;
    layout::TSectionList Doc(&Host);
    viewer::InstallImageDecoder(Doc);
    if (Panel) Doc.PaintPanel = Panel->Surface();
    Doc.FontSize = O.FontSize;
    Doc.ImagesShown = O.Images;
    // The colours the program's window starts a page with, so a picture
    // shows what a reader sees.
    Doc.Background = platform::clWindow;
    Doc.FontColor = platform::clBtnText;
    Doc.BaseFolder = std::filesystem::path(O.File).parent_path().string();
    // A bare "page.htm" has an empty parent path, so its images are looked for in the current
    // folder; "web/page.htm" gives "web".
    if (Doc.BaseFolder.empty()) Doc.BaseFolder = ".";
    parser::TAnchorNames Anchors;
    const parser::TParsedDocument Parsed = parser::ParseHtmlFile(Doc, Anchors, O.File);

    // Kept outside the branches because the canvas used for measuring ends with its branch, while
    // the sizes are needed by the outputs below.
    viewer::TLaidOut L;
    if (O.TestMetrics) {
        platform::TestCanvas Canvas;
        Canvas.recording = false;
        L = viewer::LayOut(Doc, Canvas, O.Width);
    } else {
        // Measuring on a picture of the same kind as the one painted.
        QImage Probe(1, 1, QImage::Format_RGB32);
        QPainter Painter(&Probe);
        platform::QtCanvas Canvas(Painter);
        L = viewer::LayOut(Doc, Canvas, O.Width);
    }
    // With --submit as well, the JSON comes first on standard output and the form's lines follow
    // it.
    if (O.Dump) std::cout << dump::DumpLayout(Doc, Parsed.DocTitle, L.MaxVert, L.MaxHorz);
    // The panel pointer is null under --test-metrics, where none was made.
    if (O.Png) viewer::WriteDocumentPng(Doc, L, O.Width, Panel.get(), *O.Png, O.MaxHeight);
    if (O.Submit) return SubmitForm(Doc, *O.Submit);
    return 0;
}

} // namespace

// QApplication reads the platform setting when constructed, so the environment must be settled
// before it.
int main(int argc, char** argv) {
    // A renderer needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    try {
        return Run(argc, argv);
    } catch (const std::exception& E) {
        std::cerr << "quillpost-render: " << E.what() << "\n";
        // The help text follows only messages that contain one of these words: "--width needs a
        // number" and "unknown option --foo" bring it up, "no file given" does not. Rewording a
        // message can therefore change what is printed.
        if (std::string(E.what()).find("needs") != std::string::npos ||
            std::string(E.what()).find("option") != std::string::npos)
            std::cerr << Usage;
        return 1;
    }
}
