#pragma once

#include "shell/PrintAll.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace layout {
class TSectionList;
}

namespace shell {

class TfPrintStatus;

// File/Print: the print dialog (pages 1 to 9999, a range may be chosen, a
// PDF file too), then the pages chosen of the document, all of it unless a
// range was chosen. Printer errors raise platform::Exception.
void FilePrint(QWidget* Parent, const layout::TSectionList& Document);

// File/Print Setup: the page set-up dialog of the program's printer.
void FilePrintSetup(QWidget* Parent);

// File/Print All: every page of the sequence into one job on the program's
// printer, the status dialog showing each topic and Cancel read between
// pages, the window's cursor an hour-glass meanwhile. A PDF gets an outline
// of the titles. Errors raise after the status dialog is hidden.
void PrintAllPages(const std::vector<std::string>& Names, const TPageLoader& Load,
                   TfPrintStatus& Status, QWidget* Window);

} // namespace shell
