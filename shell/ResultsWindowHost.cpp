/*
 * Answers the form-results dispatcher with Qt dialogs, the mail dialog and the printer. Hooks set
 * by the owner supply what depends on the main window, and an unset Template, PrintLines or
 * LoadPage is tested for before the call. A cancelled save comes back as an empty optional,
 * whereas mail that is not sent leaves by an exception.
 */
#include "shell/ResultsWindowHost.h"

#include "platform/ProgramFile.h"
#include "shell/PrintAll.h"
#include "shell/PrintCommands.h"
#include "shell/PrintDocument.h"

#include "mail/Email.h"
#include "platform/Exception.h"
#include "viewer/Printing.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace shell {

std::optional<std::vector<std::string>> TResultsWindowHost::LoadTemplate(const std::string& Name) {
    return Template ? Template(Name) : std::nullopt;
}

// False means that nothing was printed because a dialog would have been needed. The PrintLines
// hook, when set, replaces the print document built below.
bool TResultsWindowHost::PrintResults(const std::vector<std::string>& Lines) {
    // No print dialog comes first here unless there is no printer, so the
    // file it chose last time is not replaced unasked.
    if (!MayPrintWithoutDialog(Window)) return false;
    if (PrintLines) return PrintLines(Lines), true;
    TPrintDocument Doc;
    // The font size, image source and folder go in before LoadLines, which builds the page with
    // them.
    Doc.DefFontSize = FontSize();
    Doc.ImageRequest = ImageRequest;
    Doc.BaseFolder = TemplateFolder();
    Doc.LoadLines(Lines);
    // The callback returns the outline of what was printed, which is empty for form results.
    PrintOnPrinter([&](viewer::TPrintJob& Job) {
        Doc.PrintRange(Job, 1, 9999);
        return std::vector<web::TOutlineItem>{};
    });
    return true;
}

std::optional<std::string> TResultsWindowHost::AskResultsFile(const std::string& Proposed) {
    QFileDialog SaveForm(Window, "Save Results To:-", QString(), "Text Files (*.txt)");
    SaveForm.setAcceptMode(QFileDialog::AcceptSave);
    SaveForm.setDefaultSuffix("txt");
    SaveForm.selectFile(QString::fromStdString(Proposed));
    if (SaveForm.exec() != QDialog::Accepted || SaveForm.selectedFiles().isEmpty())
        return std::nullopt;
    return SaveForm.selectedFiles().front().toStdString();
}

void TResultsWindowHost::MailResults(const std::string& Recipient, const web::TResults& Body) {
    mail::TfEmail Email(Window);
    Email.MailRecipient = Recipient;
    Email.MailBody = Body;
    Email.MailSource = CurrentPage();
    // An empty address leaves the dialog's own ServerAddr as it was.
    if (const std::string Server = ServerAddr(); !Server.empty()) Email.ServerAddr = Server;
    // The failure is told once, with what keeps the answers, by the window.
    Email.ShowError = [](const QString&) {};
    // Closing the dialog without sending also ends in the exception, so callers must be ready to
    // catch it.
    if (Email.exec() == QDialog::Accepted) return;
    throw platform::Exception("The message was not sent: " + Email.LastError().toStdString() +
                              "\nYour answers are kept, so you can send them again.");
}

void TResultsWindowHost::ShowMessage(const std::string& Text) {
    QMessageBox Box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                    QString::fromStdString(Text), QMessageBox::Ok, Window);
    Box.exec();
}

void TResultsWindowHost::ShowError(const std::string& Text) {
    QMessageBox::critical(Window, QApplication::applicationDisplayName(),
                          QString::fromStdString(Text));
}

void TResultsWindowHost::ShowPage(const std::string& Name) {
    if (LoadPage) LoadPage(Name);
}

std::string TResultsWindowHost::ProgramDir() const {
    return platform::ProgramFolder().toStdString();
}

// Qt stacks override cursors, so each SetBusy(true) needs exactly one SetBusy(false) to bring the
// old cursor back.
void TResultsWindowHost::SetBusy(bool On) {
    if (On)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace shell
