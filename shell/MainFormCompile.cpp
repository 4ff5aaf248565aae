// Compiling a web and making security libraries: the window's entries to
// the compiler.
#include "shell/CompileCommand.h"
#include "shell/CompileOptionsDialog.h"
#include "shell/MainForm.h"
#include "shell/SecurityLevelDialog.h"
#include "viewer/HtmlViewer.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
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

void TMainForm::mCompileClick() {
    if (webMode_) return;
    compiler::CompileOptions state;
    state.FontSize = fontSizeOf(sizes_->checkedAction());
    state.ToolbarShown = action("mToolbar")->isChecked();
    state.StatusBarShown = action("mStatusBar")->isChecked();
    state.Viewer.DefBackground = viewer_->DefBackground();
    state.Viewer.DefFontColor = viewer_->DefFontColor();
    state.Viewer.DefHotSpotColor = viewer_->DefHotSpotColor();
    state.Viewer.DefFontName = viewer_->DefFontName();
    state.Viewer.DefPreFontName = viewer_->DefPreFontName();
    CompileContext context{this,
                           statusBar(),
                           [this](const QString& text) { statusLine_->setText(text); },
                           options_.executable.toStdString(),
                           web::SplitAnchor(currentPage_).file,
                           state};
    Guarded([&] {
        if (auto chosen = RunCompileCommand(kept<TfCompileOpt>(this), context))
            mailServer_ = chosen->ServerAddr; // e-mailed results use it from now on
    });
}

void TMainForm::CSecClick() {
    RunSecurityCommand(kept<TfLevel>(this), this);
}

} // namespace shell
