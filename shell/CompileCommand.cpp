/*
 * Runs the compile of a web from the window, and the making of a security library, with dialogs in
 * front and message boxes for failures. RunCompileCommand gathers page, options, program and
 * target into a request and passes it to CompileWithStatus, which compiles on the calling thread.
 * The window stays alive because the compile's yield callback pumps Qt's events; the Cancel button
 * and the compile meet in one atomic flag. Since those events could start the command again, a
 * static flag turns a nested compile away.
 */
#include "shell/CompileCommand.h"

#include "platform/ProgramFile.h"
#include "platform/QtGifConverter.h"
#include "search/CompileIndexer.h"
#include "shell/CompileOptionsDialog.h"
#include "shell/SecurityLevelDialog.h"
#include "web/OwnerNumber.h"
#include "web/SecurityLibrary.h"
#include "web/WebNavigation.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <atomic>
#include <memory>

namespace shell {

namespace {

// The status bar's Cancel and progress while a compile runs.
class CompileStatus {
public:
    // Without a status bar no widgets are made: progress is then dropped and there is no button to
    // cancel with.
    explicit CompileStatus(QStatusBar* bar) : bar_(bar) {
        if (!bar_) return;
        progress_ = new QProgressBar;
        progress_->setRange(0, 1000);
        progress_->setMaximumWidth(160);
        cancel_ = new QPushButton("Cancel");
        cancel_->setObjectName("CompileCancel");
        // The click handler holds `this`, and the compile gets a pointer to `cancelled`, so the
        // object must stay where it is; copying is deleted for that.
        QObject::connect(cancel_, &QPushButton::clicked, [this] { cancelled = true; });
        bar_->addPermanentWidget(progress_);
        bar_->addPermanentWidget(cancel_);
        // Cancel must be reachable even when the reader hid the bar.
        hidden_ = bar_->isHidden();
        if (hidden_) bar_->show();
    }
    // Deleting the widgets also takes them out of the bar. `hidden_` stays false without a bar, so
    // `bar_` is not used when null.
    ~CompileStatus() {
        delete cancel_;
        delete progress_;
        if (hidden_) bar_->hide();
    }
    CompileStatus(const CompileStatus&) = delete;
    CompileStatus& operator=(const CompileStatus&) = delete;

    // Scaled in 64 bits to thousandths before the cast to int: 250 of 2000 gives 125. A total of 0
    // shows as full.
    void progress(std::int64_t done, std::int64_t total) {
        if (progress_)
            progress_->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
    }

    std::atomic<bool> cancelled = false;

private:
    QStatusBar* bar_;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool hidden_ = false;
};

} // namespace

bool CompileWithStatus(const compiler::CompileRequest& request, const CompileContext& context) {
    // A plain bool is enough, as a nested call comes from the event loop on the same thread. The
    // refused call returns false, just as a cancelled or failed compile does.
    static bool running = false;
    if (running) return false;
    running = true;
    auto status = [&](const QString& text) {
        if (context.setStatus) context.setStatus(text);
    };
    CompileStatus ui(context.statusBar);
    compiler::CompileEvents events;
    events.cancel = &ui.cancelled;
    // Clicks on Cancel and repaints are delivered here, while compileWeb is still running.
    events.onYield = [] { QCoreApplication::processEvents(); };
    events.onFile = [&](const std::filesystem::path& file) {
        status("  " + QString::fromStdString(file.string()));
    };
    events.onProgress = [&](std::int64_t done, std::int64_t total) { ui.progress(done, total); };
    events.onWarning = [&](const std::string& m) {
        QMessageBox::critical(context.window, "Error", QString::fromStdString(m));
    };
    // Override cursors form a stack, so each one set needs one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool written = false;
    try {
        compiler::compileWeb(request, events);
        written = true;
    } catch (const compiler::ECompileCanceled& e) {
        // A cancel is the user's own choice, so it gets a status line and no message box.
        status(QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        // The wait cursor is swapped for an arrow while the box is open. One override remains
        // either way, which the common restore below takes off.
        QApplication::restoreOverrideCursor();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        QMessageBox::critical(context.window, "Error", QString::fromLocal8Bit(e.what()));
    }
    QApplication::restoreOverrideCursor();
    if (written) {
        status("  Compile complete to " + QString::fromStdString(request.Target.string()));
        QApplication::beep();
    }
    running = false;
    return written;
}

std::optional<compiler::CompileOptions> RunCompileCommand(TfCompileOpt& dialog,
                                                          const CompileContext& context) {
    // With the error code a path that cannot be looked up, or an empty one, counts as no file
    // instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(context.currentPage, ec)) {
        QMessageBox::critical(context.window, "Error",
                              "Open a page of the web first: the web compiled is the folder of "
                              "the page shown.");
        return std::nullopt;
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const compiler::CompileOptions options = dialog.Options(context.windowState);
    // Chosen after the options dialog, since the Portable option decides which program the web is
    // appended to.
    const std::filesystem::path program =
        options.Portable ? platform::PortableStub(context.program) : context.program;
    if (program.empty()) {
        QMessageBox::critical(context.window, "Error",
                              "This installation has no portable program (quillpost-portable), "
                              "so the web can only be compiled to run where Quillpost is "
                              "installed.");
        return std::nullopt;
    }
    // A compiled web is a program: it gets no extension here.
    // Offered beside the web's folder, where a compiled copy does not get
    // into the next compile.
    const QString besideWeb =
        QString::fromStdString(context.currentPage.parent_path().parent_path().string());
    // For a page /webs/garden/index.htm the dialog starts in /webs. An empty answer means it was
    // cancelled.
    const QString target =
        QFileDialog::getSaveFileName(context.window, "Compile to:-", besideWeb, "Executable (*)");
    if (target.isEmpty()) return std::nullopt;
    compiler::CompileRequest request;
    request.StartFile = context.currentPage;
    request.Program = program;
    request.Target = target.toStdString();
    request.Options = options;
    request.OwnerNumber = web::installationOwnerNumber();
    // The request only points to the converter and the collectors, so these locals must live until
    // CompileWithStatus returns.
    platform::QtGifConverter gifs;
    request.Gifs = &gifs;
    search::CompileIndexer indexer;
    web::NavigationCollector navigation;
    request.Collectors = {&indexer, &navigation};
    CompileWithStatus(request, context);
    // The options go back whether or not the target was written; only stopping before the compile
    // gives none.
    return request.Options;
}

void RunSecurityCommand(TfLevel& dialog, QWidget* window) {
    if (dialog.exec() != QDialog::Accepted) return;
    // A dialog object is used so that a default suffix can be set: "club" is saved as "club.so".
    QFileDialog save(window, "Save Security DLL to:-", QString(), "Security library (*.so)");
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setDefaultSuffix("so");
    if (save.exec() != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
    try {
        web::MakeSecurityDll(save.selectedFiles().first().toStdString(), dialog.ChosenLevel(),
                             web::installationOwnerNumber());
    } catch (const std::exception& e) {
        QMessageBox::critical(window, "Error", QString::fromLocal8Bit(e.what()));
    }
}

} // namespace shell
