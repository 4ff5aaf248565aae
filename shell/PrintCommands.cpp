/*
 * Runs the window's print commands on the shared printer that viewer::Printer() returns. The
 * dialogs yield a page span or a yes or no; the print commands then pass a callback to
 * PrintOnPrinter, which decides between the printer and a PDF file. A single document applies the
 * span itself, while Print All puts it on the job so that it counts across all topics.
 */
#include "shell/PrintCommands.h"

#include "shell/PrintAll.h"
#include "shell/PrintDocument.h"
#include "shell/PrintStatus.h"
#include "web/PdfOutline.h"

#include "viewer/Printing.h"

#include <QFileInfo>
#include <QMessageBox>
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

std::optional<TPageSpan> AskPrint(QWidget* Parent) {
    QPrinter& Printer = viewer::Printer();
    // The printer is shared, so a range left from an earlier print is reset before the dialog
    // opens.
    Printer.setFromTo(1, 9999);
    QPrintDialog PrintDialog(&Printer, Parent);
    PrintDialog.setMinMax(1, 9999);
    PrintDialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (PrintDialog.exec() != QDialog::Accepted) return std::nullopt;
    if (Printer.printRange() != QPrinter::PageRange) return TPageSpan{};
    return TPageSpan{Printer.fromPage(), Printer.toPage()};
}

bool MayPrintWithoutDialog(QWidget* Parent) {
    const QPrinter& Printer = viewer::Printer();
    if (viewer::NoPrinterSetUp(Printer)) return AskPrint(Parent).has_value();
    const QString File = Printer.outputFileName();
    if (Printer.outputFormat() != QPrinter::PdfFormat || !QFileInfo::exists(File)) return true;
    return QMessageBox::question(
               Parent, "Print",
               QString("%1 already exists.\nDo you want to overwrite it?").arg(File)) ==
           QMessageBox::Yes;
}

void FilePrint(QWidget* Parent, const layout::TSectionList& Document) {
    const std::optional<TPageSpan> Pages = AskPrint(Parent);
    if (!Pages) return;
    PrintOnPrinter([&](viewer::TPrintJob& Job) {
        viewer::PrintRange(Document, Job, Pages->From, Pages->To);
        return std::vector<web::TOutlineItem>{};
    });
}

void FilePrintSetup(QWidget* Parent) {
    QPageSetupDialog PrintSetupDialog(&viewer::Printer(), Parent);
    PrintSetupDialog.exec();
}

void PrintAllPages(const std::vector<std::string>& Names, const TPageLoader& Load,
                   TfPrintStatus& Status, QWidget* Window, TPageSpan Pages) {
    // The status dialog lets window events run between pages; Print All
    // chosen again meanwhile does nothing.
    static bool Running = false;
    if (Running) return;
    Running = true;
    // Declared before Scope and so destroyed after it: the status dialog is hidden before another
    // run may start, also when printing throws.
    struct Done {
        ~Done() { Running = false; }
    } ClearRunning;
    RunScope Scope(Status, Window);
    if (Names.empty()) return;
    // A PDF gets the outline of the titles.
    PrintOnPrinter([&](viewer::TPrintJob& Job) {
        // Sheets are counted over the whole run: with topics of 3, 4 and 5 sheets, a span of 4 to
        // 7 prints the second topic alone.
        Job.SetRange(Pages.From, Pages.To);
        return PrintAll(Names, Load, Job, &Status);
    });
}

} // namespace shell
