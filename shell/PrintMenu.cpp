/*
 * Runs the window's print commands. Print checks the web's rights and prints the page in the
 * visible viewer, while PrintSetup goes straight to the setup dialog. PrintAll asks for the span
 * first, then hands PrintAllPages a callback that loads one named page after another into the
 * hidden viewer.
 */
#include "shell/PrintMenu.h"

#include "shell/Pages.h"
#include "shell/WindowContext.h"

#include "shell/PrintCommands.h"
#include "shell/PrintStatus.h"
#include "web/PrintAllList.h"

#include "store/WebDirectory.h"
#include "viewer/HtmlViewer.h"

namespace shell {

void TPrintMenu::Print() {
    pages_.HideHistoryList();
    context_.BringToFront();
    // The toolbar button and the shortcut reach here too, not only the menu.
    if (!context_.Allows(store::WebFlags::PrintEnabled)) return;
    context_.Guarded([this] { shell::FilePrint(context_.window, context_.viewer->SectionList()); });
}

void TPrintMenu::PrintSetup() {
    shell::FilePrintSetup(context_.window);
}

void TPrintMenu::PrintAll() {
    if (!context_.webMode || !context_.web ||
        !context_.Allows(store::WebFlags::PrintEnabled | store::WebFlags::PrintAllEnabled))
        return;
    // Where and what to print is the reader's choice, as for File/Print.
    const std::optional<TPageSpan> Pages = AskPrint(context_.window);
    if (!Pages) return;
    TfPrintStatus Status(context_.window);
    // The hidden viewer lays out its own pages, so it needs the reader's font size before the
    // first one loads.
    context_.printViewer->SetDefFontSize(context_.viewer->DefFontSize());
    context_.Guarded([&] {
        PrintAllPages(
            web::PrintAllList(context_.web->directory()),
            [this](const std::string& Name) -> std::optional<TLoadedPage> {
                // A page that fails to load gives nullopt. The section list belongs to the hidden
                // viewer, which the next name loads anew.
                if (!pages_.LoadPage(Name, context_.printViewer)) return std::nullopt;
                return TLoadedPage{&context_.printViewer->SectionList(),
                                   context_.printViewer->PageTitle()};
            },
            Status, context_.window, *Pages);
    });
}

} // namespace shell
