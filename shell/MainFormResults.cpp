// Form submissions: the window's entry to the form results dispatch.
#include "shell/MainForm.h"

#include "shell/ResultsWindowHost.h"
#include "web/FormResults.h"
#include "web/PageLookup.h"
#include "web/ResultTemplate.h"

#include "platform/Exception.h"
#include "platform/LocalPath.h"
#include "viewer/HtmlViewer.h"
#include "viewer/Printing.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell {

namespace {

// Binary mode hands the line ends to TemplateLines exactly as the file has them. A file that
// cannot be opened throws, so it is not mistaken for an empty template.
std::vector<std::string> readTemplateFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    if (!In) throw platform::EStreamError("Can't locate file: " + Name);
    std::ostringstream Text;
    Text << In.rdbuf();
    return web::TemplateLines(Text.str());
}

} // namespace

// The submitting viewer is ignored: the results go to the one dispatch object, whichever viewer
// sent them.
void TMainForm::ViewerFormSubmit(viewer::THTMLViewer*, const std::string& action,
                                 const std::string& method, std::vector<std::string> results) {
    Guarded([&] { FormResults().ViewerFormSubmit(action, method, std::move(results)); });
}

// In web mode a template that cannot be extracted gives nullopt; on disk a file that cannot be
// opened throws EStreamError instead, so a caller has to expect both forms of failure.
std::optional<std::vector<std::string>> TMainForm::ResultTemplate(const std::string& name) {
    if (webMode_) {
        platform::MemoryStream page;
        int entry = -1;
        if (!ExtractPage(name, page, &entry)) return std::nullopt;
        // The template's pictures are found from its own folder of the web.
        pageDirectory_[printViewer_] = web::DirectoryPart(web_->directory()[entry].name);
        return web::TemplateLines(page.str());
    }
    // The template lies beside the page shown, named as the web writes names.
    const std::filesystem::path folder = std::filesystem::path(viewer_->LoadedFile()).parent_path();
    return readTemplateFile(platform::LocalPath((folder / name).string()));
}

// Built at the first use and then reused. The host is made first and kept in a member, since
// TFormResults is constructed from a reference to it.
web::TFormResults& TMainForm::FormResults() {
    if (formResults_) return *formResults_;
    resultsHost_ = std::make_unique<TResultsWindowHost>(this);
    TResultsWindowHost& host = *resultsHost_;
    // The callbacks read the window's members when they are called, so font size, page and server
    // address are those of that moment, not of the first submission.
    host.Template = [this](const std::string& name) { return ResultTemplate(name); };
    host.LoadPage = [this](const std::string& name) { LoadPage(name, viewer_); };
    host.FontSize = [this] { return viewer_->DefFontSize(); };
    host.CurrentPage = [this] { return currentPage_; };
    host.ServerAddr = [this] { return web_ ? web_->options().ServerAddr : mailServer_; };
    host.PrintLines = [this](const std::vector<std::string>& lines) {
        printViewer_->SetDefFontSize(viewer_->DefFontSize());
        printViewer_->LoadLines(lines);
        viewer::PrintRange(printViewer_->SectionList(), viewer::Printer(), 1, 9999);
    };
    formResults_ = std::make_unique<web::TFormResults>(host);
    return *formResults_;
}

} // namespace shell
