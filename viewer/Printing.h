#pragma once

#include <QPainter>

#include <climits>
#include <string>

class QPrinter;

namespace layout {
class TSectionList;
}

namespace viewer {

// The program's one printer, as File/Print Setup leaves it.
QPrinter& Printer();

// Where no printer is installed Qt falls back to PDF without a file, which
// no job can start on until a file is chosen.
bool NoPrinterSetUp(const QPrinter& Printer);

// A print job: its sheets come one after the other, and several documents
// may share it (print-all into one file). A printer that cannot start the
// job raises platform::Exception.
class TPrintJob {
public:
    explicit TPrintJob(QPrinter& Printer);
    TPrintJob(const TPrintJob&) = delete;
    TPrintJob& operator=(const TPrintJob&) = delete;
    ~TPrintJob();

    QPrinter& Printer() { return Printer_; }
    QPainter& Painter() { return Painter_; }
    // Readies a sheet for a page: the first one, or a new one after a used
    // one. Returns its index, 0 for the first sheet of the job.
    int StartPage();
    // Sheets fed so far (a job always has one).
    int Sheets() const { return Sheets_; }
    // The pages of the whole job that reach the paper, counted over all its
    // documents from 1 (all of them unless set), as a print dialog's range.
    void SetRange(int From, int To) { From_ = From, To_ = To; }
    // Counts the job's next page: true when it is to reach the paper.
    bool NextPageOnPaper() { return ++Pages_ >= From_ && Pages_ <= To_; }
    // Every page of the range has been passed: the rest need not be laid out.
    bool PastRange() const { return Pages_ >= To_; }
    // Ends the job; a printer that failed raises platform::Exception.
    void Finish();

private:
    // The PDF file the job writes; empty for a printer.
    std::string PdfFile() const;
    // Raises What, or that the disk is full when a PDF's disk is.
    [[noreturn]] void Failed(const std::string& What) const;

    QPrinter& Printer_;
    QPainter Painter_;
    int Sheets_ = 1;
    bool Used_ = false;
    int Pages_ = 0;
    int From_ = 1, To_ = INT_MAX;
};

// Prints pages FromPage to ToPage (1 for the first; 9999 for all) of a laid
// out document: a copy is laid out for the printer's page in screen pixels,
// scaled to the paper, with black text on white and the form controls
// showing what the reader entered; the document itself is left as it is.
// Returns the number of pages printed. Sheets are fed only between printed
// pages, so a range takes exactly its number of sheets unless the document
// ends first. The pages count towards the job's range too.
int PrintRange(const layout::TSectionList& Document, TPrintJob& Job, int FromPage, int ToPage);
// The same as a job of its own on the printer.
int PrintRange(const layout::TSectionList& Document, QPrinter& Printer, int FromPage, int ToPage);

} // namespace viewer
