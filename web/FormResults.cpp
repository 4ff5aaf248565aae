/*
 * Carries out what a form's action asks for. ViewerFormSubmit parses the action and passes the
 * submission to one handler, which adds it to the shared result stack and hands on the collected
 * stack, not just the new answers. Clearing the stack and showing the next page come last, so an
 * exception from a handler skips both.
 */
#include "web/FormResults.h"

#include "web/ProgramCall.h"
#include "web/ResultTemplate.h"

#include "platform/Exception.h"

#include <QSaveFile>
#include <QString>

namespace web {

namespace {

// Holds the host's busy state for a scope: the destructor ends it on an early return or an
// exception too. The host must outlive it.
class BusyCursor {
public:
    explicit BusyCursor(TResultsHost& Host) : Host(Host) { Host.SetBusy(true); }
    ~BusyCursor() { Host.SetBusy(false); }

private:
    TResultsHost& Host;
};

} // namespace

void TFormResults::ViewerFormSubmit(const std::string& Action, const std::string& /*Method*/,
                                    TResults Results) {
    const TResultAction A = ParseResultAction(Action);
    switch (A.Kind) {
    case TActionKind::Print:
        // Not printed by choice: the stack stays for another try, on this page.
        if (!Print(A, std::move(Results))) return;
        break;
    case TActionKind::Call:
        Call(A, std::move(Results));
        break;
    case TActionKind::File:
        File(A, std::move(Results));
        break;
    case TActionKind::Stack:
        StackResults(ResultStack_, A.Text, std::move(Results));
        break;
    case TActionKind::Email:
        Email(A, std::move(Results));
        break;
    case TActionKind::None:
        break;
    }
    // Reached only when the handler returned normally. The stack is cleared before the next page
    // is shown.
    if (A.Clears) ResultStack_.reset();
    if (!A.Next.empty()) Host.ShowPage(A.Next);
}

bool TFormResults::Print(const TResultAction& A, TResults Results) {
    BusyCursor Busy(Host);
    StackResults(ResultStack_, A.Text, std::move(Results));
    // Collected after stacking, so the printout covers this submission as well as the earlier
    // ones.
    const TResults All = CollectResults(ResultStack_.get());
    std::optional<std::vector<std::string>> Lines = Host.LoadTemplate(A.Argument);
    // Without a template nothing is printed, yet the result is true: the caller still clears and
    // moves on if the action says so.
    if (!Lines) return true;
    FillTemplate(*Lines, All);
    return Host.PrintResults(*Lines);
}

void TFormResults::Call(const TResultAction& A, TResults Results) {
    StackResults(ResultStack_, A.Text, std::move(Results));
    const TCallOutcome Outcome =
        CallProgram(A.Argument, CollectResults(ResultStack_.get()), Host.ProgramDir());
    // A nonzero code is only reported; it does not throw, so the steps after the call still run.
    if (Outcome.Code) Host.ShowMessage(CallFailedMessage(A.Argument, Outcome.Code));
}

void TFormResults::File(const TResultAction& A, TResults Results) {
    StackResults(ResultStack_, A.Text, std::move(Results));
    // A cancelled dialog writes nothing and is not an error.
    if (const std::optional<std::string> Chosen = Host.AskResultsFile(A.Argument))
        SaveResultsFile(*Chosen, CollectResults(ResultStack_.get()));
}

void TFormResults::Email(const TResultAction& A, TResults Results) {
    if (!Host.SocketsAvailable()) {
        Host.ShowError(NoSocketsMessage);
        return;
    }
    StackResults(ResultStack_, A.Text, std::move(Results));
    Host.MailResults(A.Argument, CollectResults(ResultStack_.get()));
}

void SaveResultsFile(const std::string& FileName, const TResults& All) {
    QSaveFile Out(QString::fromStdString(FileName));
    const std::string Text = ResultFileText(All);
    // The order matters: open, write, then commit. QSaveFile writes to a temporary file and
    // replaces the target only on commit, so a failure in an earlier step leaves the old file
    // untouched. A short write counts as a failure, like the -1 of an error.
    if (!Out.open(QIODevice::WriteOnly) ||
        Out.write(Text.data(), static_cast<qint64>(Text.size())) !=
            static_cast<qint64>(Text.size()) ||
        !Out.commit())
        throw platform::EStreamError("Cannot save the results to " + FileName + ": " +
                                     Out.errorString().toStdString());
}

} // namespace web
