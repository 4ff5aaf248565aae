#include "viewer/Printing.h"

#include "layout/FormControls.h"
#include "layout/PrintedControls.h"
#include "layout/SectionList.h"

#include "platform/DiskSpace.h"
#include "platform/Exception.h"
#include "platform/QtCanvas.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QScreen>

#include <cmath>
#include <memory>

namespace viewer {

namespace {

// Pages are laid out and drawn in screen pixels: the fonts take the screen's
// pixels per inch, and the painter scales everything to the printer's.
class PageCanvas : public platform::QtCanvas {
public:
    PageCanvas(QPainter& Painter, int Ppi) : QtCanvas(Painter), Ppi(Ppi) {}
    int pixelsPerInch() const override { return Ppi; }
    bool isPrinter() const override { return true; }

private:
    int Ppi;
};

int screenPixelsPerInch() {
    const QScreen* Screen = QGuiApplication::primaryScreen();
    return Screen ? static_cast<int>(std::lround(Screen->logicalDotsPerInchY())) : 96;
}

int mulDiv(int A, int B, int C) {
    return static_cast<int>((static_cast<long long>(A) * B) / C);
}

} // namespace

QPrinter& Printer() {
    static QPrinter ThePrinter(QPrinter::HighResolution);
    return ThePrinter;
}

bool NoPrinterSetUp(const QPrinter& Printer) {
    return Printer.outputFormat() == QPrinter::PdfFormat && Printer.outputFileName().isEmpty();
}

TPrintJob::TPrintJob(QPrinter& Printer) : Printer_(Printer) {
    // A click handled while a long run prints must not start a second job.
    if (Printer_.paintingActive())
        throw platform::Exception("The printer is still busy with another print job");
    // Starting a job without a printer fails and leaves the printer
    // unusable for the rest of the run, even once a file is chosen.
    if (NoPrinterSetUp(Printer_))
        throw platform::Exception(
            "Cannot print: no printer is set up (File/Print can print into a PDF file)");
    if (!Painter_.begin(&Printer_))
        throw platform::Exception(
            Printer_.outputFileName().isEmpty()
                ? "Cannot print: the printer \"" + Printer_.printerName().toStdString() +
                      "\" is not available"
                : "Cannot print to " + Printer_.outputFileName().toStdString());
}

TPrintJob::~TPrintJob() {
    if (Painter_.isActive()) Painter_.end();
}

int TPrintJob::StartPage() {
    if (Used_) {
        if (!Printer_.newPage()) Failed("The printer refused a new page");
        ++Sheets_;
    }
    Used_ = true;
    return Sheets_ - 1;
}

void TPrintJob::Finish() {
    if (!Painter_.end() || Printer_.printerState() == QPrinter::Error)
        Failed("The print job failed");
    // Qt's PDF writer keeps quiet about a write that failed: a file that
    // does not end as every PDF does was not written whole.
    if (const std::string File = PdfFile(); !File.empty()) {
        QFile Pdf(QString::fromStdString(File));
        if (!Pdf.open(QIODevice::ReadOnly) || Pdf.size() < 6 || !Pdf.seek(Pdf.size() - 6) ||
            Pdf.read(6) != "%%EOF\n")
            Failed("Cannot write " + File + ": the file was not written whole");
    }
}

std::string TPrintJob::PdfFile() const {
    return Printer_.outputFormat() == QPrinter::PdfFormat ? Printer_.outputFileName().toStdString()
                                                          : std::string();
}

void TPrintJob::Failed(const std::string& What) const {
    const std::string File = PdfFile();
    if (!File.empty() && platform::diskFull(File))
        throw platform::EStreamError(platform::diskFullMessage(File));
    throw platform::Exception(What);
}

int PrintRange(const layout::TSectionList& Document, TPrintJob& Job, int FromPage, int ToPage) {
    std::unique_ptr<layout::TSectionList> Copy = layout::TSectionList::Duplicate(Document);
    layout::CopyControlsForPrinting(Document, *Copy, *Copy);
    Copy->Background = platform::rgb(255, 255, 255);

    QPainter& Painter = Job.Painter();
    const int Ppi = screenPixelsPerInch();
    const int Lpx = Job.Printer().logicalDpiX(), Lpy = Job.Printer().logicalDpiY();
    const QRect Paper = Job.Printer().pageLayout().paintRectPixels(Job.Printer().resolution());
    const int W = mulDiv(Paper.width(), Ppi, Lpx) - 20;
    const int H = mulDiv(Paper.height(), Ppi, Lpy);
    PageCanvas PrinterCanvas(Painter, Ppi);
    // Pages before the range are laid out and drawn where nothing reaches
    // the paper, so their ends fall where they would on paper.
    QImage Nowhere(1, 1, QImage::Format_RGB32);
    QPainter NowherePainter(&Nowhere);
    PageCanvas BlankCanvas(NowherePainter, Ppi);

    int ScrollWidth = 0;
    std::int32_t NextPos = 0;
    Copy->Reflow(PrinterCanvas, 0, W, ScrollWidth, NextPos);

    int Printed = 0;
    layout::TPaintRequest Sheet;
    Sheet.Band = {10, 1, W, H};
    Sheet.X = 10;
    Sheet.VisibleWidth = W;
    Sheet.Printing = true;
    std::int32_t& Top = Sheet.ScrollTop;
    bool Done = false;
    for (int Page = 1; Page <= ToPage && !Done && !Job.PastRange(); ++Page) {
        std::int32_t LineTop = 0;
        int Index = 0;
        Done = !Copy->FindLineTop(Top + H, LineTop, Index);
        const bool OnPaper = Page >= FromPage && Job.NextPageOnPaper();
        if (OnPaper) {
            Job.StartPage();
            Painter.resetTransform();
            Painter.scale(static_cast<double>(Lpx) / Ppi, static_cast<double>(Lpy) / Ppi);
            Painter.setClipRect(0, 0, W + 20, H);
            ++Printed;
        }
        const std::int32_t Bottom = Copy->Draw(
            OnPaper ? static_cast<platform::Canvas&>(PrinterCanvas) : BlankCanvas, Sheet);
        // A page always moves on, even when nothing on it would fit a page.
        Top = std::max(Bottom + 1, Top + 1);
    }
    Painter.setClipping(false);
    return Printed;
}

int PrintRange(const layout::TSectionList& Document, QPrinter& Printer, int FromPage, int ToPage) {
    TPrintJob Job(Printer);
    const int Printed = PrintRange(Document, Job, FromPage, ToPage);
    Job.Finish();
    return Printed;
}

} // namespace viewer
