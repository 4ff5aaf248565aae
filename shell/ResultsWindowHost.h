#pragma once

#include "web/FormResults.h"

#include "shell/PrintDocument.h"

#include <functional>

class QWidget;

namespace shell {

// The form-results dispatcher's needs met with the program's dialogs: the
// save dialog, message boxes, the hour-glass, the transmission dialog and the
// printer. What only the main window knows comes through the hooks.
class TResultsWindowHost : public web::TResultsHost {
public:
    explicit TResultsWindowHost(QWidget* Window) : Window(Window) {}

    // The template page's lines (store or disk); none when missing.
    std::function<std::optional<std::vector<std::string>>(const std::string& Name)> Template;
    // LoadPage(Name, Viewer).
    std::function<void(const std::string& Name)> LoadPage;
    // The visible viewer's base font size, the page shown, the mail server.
    std::function<int()> FontSize = [] { return 10; };
    std::function<std::string()> CurrentPage = [] { return std::string(); };
    std::function<std::string()> ServerAddr = [] { return std::string(); };
    // Prints a filled template, every page (the hidden viewer); unset: a
    // print document of its own on the program's printer.
    std::function<void(const std::vector<std::string>& Lines)> PrintLines;
    // For that print document: the template's images and their folder.
    TImageRequest ImageRequest;
    std::function<std::string()> TemplateFolder = [] { return std::string("."); };

    std::optional<std::vector<std::string>> LoadTemplate(const std::string& Name) override;
    bool PrintResults(const std::vector<std::string>& Lines) override;
    std::optional<std::string> AskResultsFile(const std::string& Proposed) override;
    void MailResults(const std::string& Recipient, const web::TResults& Body) override;
    void ShowMessage(const std::string& Text) override;
    void ShowError(const std::string& Text) override;
    void ShowPage(const std::string& Name) override;
    std::string ProgramDir() const override;
    void SetBusy(bool On) override;

private:
    QWidget* Window;
};

} // namespace shell
