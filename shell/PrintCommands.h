#pragma once

#include "shell/PrintAll.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace layout {
class TSectionList;
}

namespace shell {

class TfPrintStatus;

// Pages from one number to another, 1 for the first; 9999 for all.
struct TPageSpan {
    int From = 1;
    int To = 9999;
};

// The print dialog on the program's printer (a printer or a PDF file, pages
// 1 to 9999, a range may be chosen): the pages chosen, all unless a range
// was; none when cancelled. Qt's dialog asks before it replaces a file.
std::optional<TPageSpan> AskPrint(QWidget* Parent);

// Printing without the dialog (a printed form result): where no printer is
// set up the print dialog comes first, to choose one or a file (false when
// cancelled); otherwise true unless the program's printer writes into a file
// that exists and the user, asked the print dialog's own question, does not
// want it replaced.
bool MayPrintWithoutDialog(QWidget* Parent);

// File/Print: the print dialog, then the pages chosen of the document.
// Printer errors raise platform::Exception.
void FilePrint(QWidget* Parent, const layout::TSectionList& Document);

// File/Print Setup: the page set-up dialog of the program's printer.
void FilePrintSetup(QWidget* Parent);

// File/Print All: every page of the sequence into one job on the program's
// printer, the status dialog showing each topic and Cancel read between
// pages, the window's cursor an hour-glass meanwhile; of the sheets of the
// whole run, those of Pages. A PDF is written whole or not at all, with an
// outline of the titles. Errors raise after the status dialog is hidden.
void PrintAllPages(const std::vector<std::string>& Names, const TPageLoader& Load,
                   TfPrintStatus& Status, QWidget* Window, TPageSpan Pages = {});

} // namespace shell
