#include "shell/PrintCommands.h"

#include "shell/PrintAll.h"
#include "shell/PrintDocument.h"
#include "shell/PrintStatus.h"
#include "web/PdfOutline.h"

#include "viewer/Printing.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace shell {

namespace {

// Ends what a print run changed on the window, also when it fails.
class RunScope {
public:
    RunScope(TfPrintStatus& Status, QWidget* Window) : Status(Status), Window(Window) {
        if (Window) Window->setCursor(Qt::WaitCursor);
        Status.Start();
    }
    ~RunScope() {
        Status.hide();
        if (Window) Window->unsetCursor();
    }

private:
    TfPrintStatus& Status;
    QWidget* Window;
};

} // namespace

void FilePrint(QWidget* Parent, const layout::TSectionList& Document) {
    QPrinter& Printer = viewer::Printer();
    Printer.setFromTo(1, 9999);
    QPrintDialog PrintDialog(&Printer, Parent);
    PrintDialog.setMinMax(1, 9999);
    PrintDialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (PrintDialog.exec() != QDialog::Accepted) return;
    const bool Range = Printer.printRange() == QPrinter::PageRange;
    viewer::PrintRange(Document, Printer, Range ? Printer.fromPage() : 1,
                       Range ? Printer.toPage() : 9999);
}

void FilePrintSetup(QWidget* Parent) {
    QPageSetupDialog PrintSetupDialog(&viewer::Printer(), Parent);
    PrintSetupDialog.exec();
}

void PrintAllPages(const std::vector<std::string>& Names, const TPageLoader& Load,
                   TfPrintStatus& Status, QWidget* Window) {
    // The status dialog lets window events run between pages; Print All
    // chosen again meanwhile does nothing.
    static bool Running = false;
    if (Running) return;
    Running = true;
    struct Done {
        ~Done() { Running = false; }
    } ClearRunning;
    RunScope Scope(Status, Window);
    if (Names.empty()) return;
    QPrinter& Printer = viewer::Printer();
    std::vector<web::TOutlineItem> Outline;
    {
        viewer::TPrintJob Job(Printer);
        Outline = PrintAll(Names, Load, Job, &Status);
        Job.Finish();
    }
    if (Printer.outputFormat() == QPrinter::PdfFormat && !Printer.outputFileName().isEmpty())
        web::AddPdfOutline(Printer.outputFileName().toStdString(), Outline);
}

} // namespace shell
