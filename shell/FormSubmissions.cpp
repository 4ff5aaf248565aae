/*
 * Hands the results of a submitted form to a web::TFormResults dispatcher and lends it what it
 * needs of the program through callbacks on a TResultsWindowHost. Submit builds the host and the
 * dispatcher for the first form and keeps both for later ones. The callbacks read the shared
 * window context when they are called, so they follow a change of page, font size or web.
 */
#include "shell/FormSubmissions.h"

#include "shell/PrintAll.h"

#include "shell/Pages.h"
#include "shell/WindowContext.h"

#include "shell/ResultsWindowHost.h"
#include "web/FormResults.h"
#include "web/PageLookup.h"
#include "web/ResultTemplate.h"

#include "platform/Exception.h"
#include "viewer/HtmlViewer.h"
#include "viewer/Printing.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell {

namespace {

std::vector<std::string> readTemplateFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    if (!In) throw platform::EStreamError("Can't locate file: " + Name);
    std::ostringstream Text;
    Text << In.rdbuf();
    return web::TemplateLines(Text.str());
}

} // namespace

TFormSubmissions::TFormSubmissions(TWindowContext& context, TPages& pages)
    : context_(context), pages_(pages) {}

// Defined here because the types behind host_ and results_ are only declared in the header, and
// unique_ptr needs them complete to delete them.
TFormSubmissions::~TFormSubmissions() = default;

void TFormSubmissions::Submit(const std::string& action, const std::string& method,
                              std::vector<std::string> results) {
    context_.Guarded([&] { Results().ViewerFormSubmit(action, method, std::move(results)); });
}

std::optional<std::vector<std::string>> TFormSubmissions::Template(const std::string& name) {
    if (context_.webMode) {
        platform::MemoryStream page;
        int entry = -1;
        // A page that cannot be extracted gives nullopt, while on disk readTemplateFile throws for
        // a file it cannot open.
        if (!pages_.ExtractPage(name, page, &entry)) return std::nullopt;
        // The template's pictures are found from its own folder of the web.
        pages_.SetPageDirectory(context_.printViewer,
                                web::DirectoryPart(context_.web->directory()[entry].name));
        return web::TemplateLines(page.str());
    }
    // The template lies beside the page shown, named as the web writes names.
    const std::filesystem::path folder =
        std::filesystem::path(context_.viewer->LoadedFile()).parent_path();
    return readTemplateFile(context_.viewer->DiskNames().path((folder / name).string()));
}

web::TFormResults& TFormSubmissions::Results() {
    if (results_) return *results_;
    host_ = std::make_unique<TResultsWindowHost>(context_.window);
    TResultsWindowHost& host = *host_;
    host.Template = [this](const std::string& name) { return Template(name); };
    host.LoadPage = [this](const std::string& name) { pages_.LoadPage(name, context_.viewer); };
    host.FontSize = [this] { return context_.viewer->DefFontSize(); };
    host.CurrentPage = [this] { return pages_.CurrentPage(); };
    // The address stored in an open web wins over mailServer_, even when it is empty.
    host.ServerAddr = [this] {
        return context_.web ? context_.web->options().ServerAddr : mailServer_;
    };
    host.PrintLines = [this](const std::vector<std::string>& lines) {
        // The lines are laid out in the hidden print viewer at the reader's font size, so the page
        // on show stays as it is.
        context_.printViewer->SetDefFontSize(context_.viewer->DefFontSize());
        context_.printViewer->LoadLines(lines);
        PrintOnPrinter([this](viewer::TPrintJob& job) {
            viewer::PrintRange(context_.printViewer->SectionList(), job, 1, 9999);
            return std::vector<web::TOutlineItem>{};
        });
    };
    // The dispatcher is made once the callbacks are set. It works on the host, which is declared
    // before it and therefore destroyed after it.
    results_ = std::make_unique<web::TFormResults>(host);
    return *results_;
}

} // namespace shell
