#pragma once

#include "web/ResultAction.h"
#include "web/ResultList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace web {

// What the results dispatcher needs of the main window.
class TResultsHost {
public:
    virtual ~TResultsHost() = default;

    // The template page's lines; none when the web has no such page or
    // refuses it. A disk file that cannot be read raises.
    virtual std::optional<std::vector<std::string>> LoadTemplate(const std::string& Name) = 0;
    // Prints a filled template through the hidden viewer, every page; false
    // when the user chose not to (a file of the printer not to be replaced).
    virtual bool PrintResults(const std::vector<std::string>& Lines) = 0;
    // The file the user chose in the save dialog, none when cancelled.
    virtual std::optional<std::string> AskResultsFile(const std::string& Proposed) = 0;
    virtual bool SocketsAvailable() const { return true; }
    // Sends the lines to the recipient through the transmission dialog. A
    // message that is not sent raises, as a failed save does, so the answers
    // stay stacked and the next page is not shown.
    virtual void MailResults(const std::string& Recipient, const TResults& Body) = 0;
    // A plain message box with an OK button; an error box.
    virtual void ShowMessage(const std::string& Text) = 0;
    virtual void ShowError(const std::string& Text) = 0;
    // Shows a page in the visible viewer without touching the back stack.
    virtual void ShowPage(const std::string& Name) = 0;
    // Where called programs run: the executable's folder.
    virtual std::string ProgramDir() const = 0;
    virtual void SetBusy(bool /*On*/) {}
};

// Turns form submissions into results: reads the ACTION as a command,
// stacks the submission and prints, saves, hands on or mails the stack.
class TFormResults {
public:
    explicit TFormResults(TResultsHost& Host) : Host(Host) {}

    // Errors of a handler (a template that cannot be read, a file that
    // cannot be written, a message not sent) propagate; the stack then stays
    // as it is.
    void ViewerFormSubmit(const std::string& Action, const std::string& Method, TResults Results);

    // None until the first submission is stacked and after a clearing action.
    const TResultList* ResultStack() const { return ResultStack_.get(); }

private:
    // False when the user chose not to print: nothing more happens then.
    bool Print(const TResultAction& A, TResults Results);
    void Call(const TResultAction& A, TResults Results);
    void File(const TResultAction& A, TResults Results);
    void Email(const TResultAction& A, TResults Results);

    TResultsHost& Host;
    std::unique_ptr<TResultList> ResultStack_;
};

// Writes the lines with CR LF endings, whole or not at all; a failure raises
// platform::EStreamError naming the file.
void SaveResultsFile(const std::string& FileName, const TResults& All);

inline constexpr const char* NoSocketsMessage =
    "No Winsock available, cannot send results via Internet";

} // namespace web
