// Printing: File/Print, Print Setup and Print All. The printing work lives
// with the printing code; these are the window's entries to it.
#include "shell/MainForm.h"

#include "shell/PrintCommands.h"
#include "shell/PrintStatus.h"
#include "web/PrintAllList.h"

#include "store/WebDirectory.h"
#include "viewer/HtmlViewer.h"

#include <QComboBox>

namespace shell {

namespace {

bool allows(std::uint16_t Flags, std::uint16_t Wanted) {
    return (Flags & Wanted) == Wanted;
}

} // namespace

void TMainForm::FilePrint() {
    cbHistory->hidePopup();
    BringToFront();
    // The toolbar button and the shortcut reach here too, not only the menu.
    if (webMode_ && !allows(webFlags_, store::WebFlags::PrintEnabled)) return;
    Guarded([this] { shell::FilePrint(this, viewer_->SectionList()); });
}

void TMainForm::FilePrintSetup() {
    shell::FilePrintSetup(this);
}

void TMainForm::mPrintAllClick() {
    if (!webMode_ || !web_ ||
        !allows(webFlags_, store::WebFlags::PrintEnabled | store::WebFlags::PrintAllEnabled))
        return;
    TfPrintStatus Status(this);
    printViewer_->SetDefFontSize(viewer_->DefFontSize());
    Guarded([&] {
        PrintAllPages(
            web::PrintAllList(web_->directory()),
            [this](const std::string& Name) -> std::optional<TLoadedPage> {
                if (!LoadPage(Name, printViewer_)) return std::nullopt;
                return TLoadedPage{&printViewer_->SectionList(), printViewer_->PageTitle()};
            },
            Status, this);
    });
}

} // namespace shell
