#include "shell/CompileMenu.h"

#include "shell/CompileCommand.h"
#include "shell/CompileOptionsDialog.h"
#include "shell/FormSubmissions.h"
#include "shell/Pages.h"
#include "shell/SecurityLevelDialog.h"
#include "shell/WindowContext.h"
#include "viewer/HtmlViewer.h"
#include "web/PageLookup.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace shell {

namespace {

// The window's one dialog of that kind, made on first use and kept, so a
// second compile in a run starts from the choices of the first. Known by its
// meta-object (qobject_cast refuses a class without one), since findChild of
// such a class takes any dialog of the window for it.
template <class Dialog> Dialog& kept(QWidget* owner) {
    for (QObject* child : owner->children())
        if (auto* dialog = qobject_cast<Dialog*>(child)) return *dialog;
    return *new Dialog(owner);
}

compiler::BaseFontSize fontSizeOf(const QAction* checked) {
    using compiler::BaseFontSize;
    static const std::map<QString, BaseFontSize> sizes = {{"mSmallest", BaseFontSize::Smallest},
                                                          {"mSmall", BaseFontSize::Small},
                                                          {"mMedium", BaseFontSize::Medium},
                                                          {"mLarge", BaseFontSize::Large},
                                                          {"mLargest", BaseFontSize::Largest}};
    auto it = checked ? sizes.find(checked->objectName()) : sizes.end();
    return it == sizes.end() ? BaseFontSize::Medium : it->second;
}

} // namespace

void TCompileMenu::Compile() {
    if (context_.webMode) return;
    compiler::CompileOptions state;
    state.FontSize = fontSizeOf(view_.sizes->checkedAction());
    state.ToolbarShown = view_.toolbar->isChecked();
    state.StatusBarShown = view_.statusBar->isChecked();
    state.Viewer.DefBackground = context_.viewer->DefBackground();
    state.Viewer.DefFontColor = context_.viewer->DefFontColor();
    state.Viewer.DefHotSpotColor = context_.viewer->DefHotSpotColor();
    state.Viewer.DefFontName = context_.viewer->DefFontName();
    state.Viewer.DefPreFontName = context_.viewer->DefPreFontName();
    CompileContext context{context_.window,
                           view_.window->statusBar(),
                           [this](const QString& text) { context_.statusLine->setText(text); },
                           context_.executable.toStdString(),
                           web::SplitAnchor(pages_.CurrentPage()).file,
                           state};
    context_.Guarded([&] {
        if (auto chosen = RunCompileCommand(kept<TfCompileOpt>(context_.window), context))
            submissions_.SetMailServer(chosen->ServerAddr); // e-mailed results use it from now on
    });
}

void TCompileMenu::CreateSecurityLibrary() {
    RunSecurityCommand(kept<TfLevel>(context_.window), context_.window);
}

} // namespace shell
