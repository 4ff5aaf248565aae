/*
 * Parses a page into a fresh document and lays it out for printing without a visible viewer. The
 * three loaders differ only in their parser and folder; the shared Load does the rest. Fonts and
 * the base folder are read from the object during a load, so a caller sets them, and the hooks,
 * beforehand.
 */
#include "shell/PrintDocument.h"

#include "viewer/DocumentView.h"
#include "viewer/Printing.h"

#include "html/HtmlScanner.h"
#include "platform/QtCanvas.h"

#include <QImage>
#include <QPainter>

#include <filesystem>

namespace shell {

namespace {

// The visible viewer's window width, which a page's layout starts from.
constexpr int ScreenWidth = 800;

} // namespace

// The page's pictures and errors go to the print document's hooks.
class TPrintDocument::THost : public layout::TDocumentHost {
public:
    explicit THost(TPrintDocument& D) : Owner(D) {}
    std::optional<TImage> ImageFor(const std::string& Source) override {
        if (!Owner.ImageRequest) return std::nullopt;
        TImage Image;
        Owner.ImageRequest(Source, Image.Bitmap, Image.Transparent);
        return Image;
    }
    void ShowError(const std::string& Message) override {
        if (Owner.ErrorMessage) Owner.ErrorMessage(Message);
    }

private:
    TPrintDocument& Owner;
};

// This first document has no host; each load replaces it with one that has.
TPrintDocument::TPrintDocument()
    : Host(std::make_unique<THost>(*this)), Doc(std::make_unique<layout::TSectionList>()) {}
TPrintDocument::~TPrintDocument() = default;

template <class Parse> void TPrintDocument::Load(const std::string& Folder, Parse&& P) {
    Anchors.clear();
    Title.clear();
    Doc = std::make_unique<layout::TSectionList>(Host.get());
    viewer::InstallImageDecoder(*Doc);
    Doc->FontSize = DefFontSize;
    Doc->FontName = FontName;
    Doc->FixedFaceName = FixedFaceName;
    Doc->BaseFolder = Folder.empty() ? BaseFolder : Folder;
    try {
        // If the parser throws, the assignment does not happen and Title stays empty, so PrintAll
        // falls back to the page's name.
        Title = P(*Doc).DocTitle;
    } catch (const html::EParseError&) {
        // Printed as far as it was read, as the viewer shows it.
    }
    // Layout needs a canvas to work with; a single pixel is enough, as nothing drawn on it is
    // kept.
    QImage Probe(1, 1, QImage::Format_RGB32);
    QPainter Painter(&Probe);
    platform::QtCanvas Canvas(Painter);
    viewer::LayOut(*Doc, Canvas, ScreenWidth);
}

void TPrintDocument::LoadLines(const std::vector<std::string>& Lines) {
    Load({}, [&](layout::TSectionList& D) { return parser::ParseHtmlLines(D, Anchors, Lines); });
}

void TPrintDocument::LoadStream(platform::Stream& Stream) {
    Load({}, [&](layout::TSectionList& D) { return parser::ParseHtmlStream(D, Anchors, Stream); });
}

// The folder is the file's own: "guide/a.htm" gives "guide". A bare "a.htm" gives an empty one,
// and Load then uses BaseFolder.
void TPrintDocument::LoadFile(const std::string& FileName) {
    Load(std::filesystem::path(FileName).parent_path().string(),
         [&](layout::TSectionList& D) { return parser::ParseHtmlFile(D, Anchors, FileName); });
}

int TPrintDocument::PrintRange(viewer::TPrintJob& Job, int FromPage, int ToPage) const {
    return viewer::PrintRange(*Doc, Job, FromPage, ToPage);
}

} // namespace shell
