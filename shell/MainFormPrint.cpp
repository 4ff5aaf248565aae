// Printing: File/Print, Print Setup and Print All. The printing work lives
// with the printing code; these are the window's entries to it.
#include "shell/MainForm.h"

#include <QComboBox>

namespace shell {

void TMainForm::FilePrint() {
    cbHistory->hidePopup();
    BringToFront();
}

void TMainForm::FilePrintSetup() {}

void TMainForm::mPrintAllClick() {}

} // namespace shell
