// quillpost-render: parses one HTML file as the viewer does, lays it out and
// either paints it into a PNG or prints the laid-out model as JSON.

#include "RenderDump.h"

#include "html/HtmlParser.h"
#include "layout/PreFormated.h"
#include "layout/Section.h"
#include "layout/SectionList.h"
#include "layout/Spaces.h"

#include "platform/Exception.h"
#include "platform/QtCanvas.h"
#include "platform/QtFormWidgets.h"
#include "platform/QtImage.h"
#include "platform/TestCanvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace {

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
    "  --png OUT.png    paint the whole document height into OUT.png\n"
    "  --dump-layout    print the laid-out model as JSON on standard output\n"
    "  --submit N       submit form N (0 is the first) with its initial values\n"
    "                   and print its Action, Method and result lines\n"
    "  --help           show this text\n"
    "\n"
    "Images are files relative to the page's folder. Errors exit with 1.\n";

struct Options {
    std::string File;
    int Width = 800;
    int FontSize = 12;
    bool Images = true;
    bool TestMetrics = false;
    std::optional<std::string> Png;
    bool Dump = false;
    std::optional<int> Submit;
};

int ToInt(const std::string& Text, const char* Option) {
    std::size_t Used = 0;
    int V = 0;
    try {
        V = std::stoi(Text, &Used);
    } catch (...) {
        Used = 0;
    }
    if (Used != Text.size()) throw platform::Exception(std::string(Option) + " needs a number");
    return V;
}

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
    if (O.Width < 21 || O.Width > 32000)
        throw platform::Exception("--width must lie from 21 to 32000");
    if (O.FontSize < 1 || O.FontSize > 200)
        throw platform::Exception("--font-size must lie from 1 to 200");
    if (!O.Png && !O.Dump && !O.Submit)
        throw platform::Exception("nothing to do: give --png, --dump-layout or --submit");
    return O;
}

struct Laid {
    std::int32_t MaxVert = 0;
    int MaxHorz = 0;
};

Laid Layout(layout::TSectionList& Doc, platform::Canvas& Canvas, int Width) {
    Laid L;
    std::int32_t NextPos = 0;
    L.MaxVert = Doc.Reflow(Canvas, 0, Width, L.MaxHorz, NextPos);
    return L;
}

void DumpDocument(const layout::TSectionList& Doc, const std::string& Title, const Laid& L) {
    JsonWriter Json;
    Json.BeginObject();
    Json.Field("Title", Utf8FromWindows1252(Title));
    Json.Field("MaxVert", std::int64_t{L.MaxVert});
    Json.Field("MaxHorz", std::int64_t{L.MaxHorz});
    DumpSections(Doc, Json);
    Json.EndObject();
    std::cout << Json.Text() << "\n";
}

// Form controls are real widgets on an off-screen panel; the paragraphs that
// draw them move them into place, and the picture then takes their looks.
void PaintControls(QWidget& Panel, QPainter& Painter) {
    for (QWidget* Child : Panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!Child->isHidden())
            Child->render(&Painter, Child->pos(), QRegion(), QWidget::DrawChildren);
}

void Paint(layout::TSectionList& Doc, const Laid& L, int WindowWidth, QWidget* Panel,
           const std::string& Out) {
    const int Height = std::max<std::int32_t>(1, L.MaxVert);
    QImage Image(WindowWidth, Height, QImage::Format_RGB32);
    if (Image.isNull())
        throw platform::Exception("the document is too tall for one picture (" +
                                  std::to_string(Height) + " pixels)");
    const platform::Colour Back = platform::resolveColour(Doc.Background);
    Image.fill(QColor(platform::red(Back), platform::green(Back), platform::blue(Back)));
    QPainter Painter(&Image);
    platform::QtCanvas Canvas(Painter);
    // The viewer paints with a 10-pixel left margin and a clip width of 1300;
    // the picture shows the page as the viewer would.
    if (Panel) Panel->resize(WindowWidth, Height);
    Doc.Draw(Canvas, platform::Rect{10, 1, WindowWidth, Height}, 1300, 10, 0);
    if (Panel) PaintControls(*Panel, Painter);
    Painter.end();
    if (!Image.save(QString::fromStdString(Out), "PNG"))
        throw platform::Exception("cannot write " + Out);
}

int Run(int argc, char** argv) {
    for (int I = 1; I < argc; ++I)
        if (std::string(argv[I]) == "--help") {
            std::cout << Usage;
            return 0;
        }
    const Options O = ParseOptions(argc, argv);
    if (!std::filesystem::is_regular_file(O.File))
        throw platform::Exception("cannot open " + O.File);

    static platform::QtImageDecoder Decoder;
    platform::setImageDecoder(&Decoder);

    // Painting with real fonts shows real controls; test metrics keep the
    // window-less stand-ins so their sizes stay the same on every machine.
    // The panel outlives the document, whose controls are its children.
    std::unique_ptr<QWidget> Panel;
    std::unique_ptr<platform::QtFormSurface> Surface;
    if (O.Png && !O.TestMetrics) {
        Panel = std::make_unique<QWidget>();
        Surface = std::make_unique<platform::QtFormSurface>(Panel.get());
    }

    layout::TSectionList Doc;
    if (Surface) Doc.PaintPanel = static_cast<platform::FormSurface*>(Surface.get());
    Doc.FontSize = O.FontSize;
    Doc.ImagesShown = O.Images;
    Doc.Background = 0xFFFFFF;
    Doc.FontColor = 0;
    Doc.BaseFolder = std::filesystem::path(O.File).parent_path().string();
    if (Doc.BaseFolder.empty()) Doc.BaseFolder = ".";
    Doc.ErrorMessage = [](const std::string& M) { std::cerr << "quillpost-render: " << M << "\n"; };
    html::TAnchorNames Anchors;
    const html::TParsedDocument Parsed = html::ParseHtmlFile(Doc, Anchors, O.File);

    const int LayoutWidth = O.Width - 20;
    Laid L;
    if (O.TestMetrics) {
        platform::TestCanvas Canvas;
        Canvas.recording = false;
        L = Layout(Doc, Canvas, LayoutWidth);
    } else {
        // Measuring on a picture of the same kind as the one painted.
        QImage Probe(1, 1, QImage::Format_RGB32);
        QPainter Painter(&Probe);
        platform::QtCanvas Canvas(Painter);
        L = Layout(Doc, Canvas, LayoutWidth);
    }
    if (O.Dump) DumpDocument(Doc, Parsed.DocTitle, L);
    if (O.Png) Paint(Doc, L, O.Width, Panel.get(), *O.Png);
    if (O.Submit) return SubmitForm(Doc, *O.Submit);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A renderer needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    try {
        return Run(argc, argv);
    } catch (const std::exception& E) {
        std::cerr << "quillpost-render: " << E.what() << "\n";
        if (std::string(E.what()).find("needs") != std::string::npos ||
            std::string(E.what()).find("option") != std::string::npos)
            std::cerr << Usage;
        return 1;
    }
}
