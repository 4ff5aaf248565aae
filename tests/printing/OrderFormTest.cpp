// The demonstration web's order form end to end, as a reader fills it in:
// two pages stacked, then printed through the letter template, saved and
// e-mailed to a loopback server, with the program's own dialogs answered.
#include "shell/ResultsWindowHost.h"
#include "web/FormResults.h"
#include "web/ResultTemplate.h"

#include "tests/PdfTools.h"
#include "tests/mail/ServerProcess.h"
#include "tests/support/Files.h"
#include "tests/support/ModalDialog.h"

#include "layout/FormControls.h"
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "viewer/Printing.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QTemporaryDir>

#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

std::string demo(const std::string& Name) {
    return std::string(QP_DEMOWEB) + "/order/" + Name;
}

// What a form of a demo page hands over when submitted as the page gives
// it, with some fields typed in.
std::pair<std::string, Lines> submit(const std::string& Page, std::size_t Form,
                                     const std::map<std::string, std::string>& Typed = {}) {
    testsupport::RecordingHost Host;
    layout::TSectionList Doc(&Host);
    parser::TAnchorNames Anchors;
    parser::ParseHtmlFile(Doc, Anchors, demo(Page));
    // Forms are numbered from 0 in page order; a number the page does not have throws from at(),
    // and the submission itself ends up in the recording host.
    dynamic_cast<layout::ThtmlForm&>(*Doc.DocForms.at(Form)).DoSubmit({});
    // Anything but exactly one submission gives an empty action and no fields, which the checks in
    // the calling test then notice.
    if (Host.Submissions.size() != 1) return {};
    std::pair<std::string, Lines> Sent{Host.Submissions[0].Action, Host.Submissions[0].Results};
    // Typing only replaces the value of a field the form already sent, so "town=" becomes
    // "town=Leeds"; a name the page lacks is ignored, and the order of the fields stays.
    for (std::string& L : Sent.second) {
        const auto It = Typed.find(L.substr(0, L.find('=')));
        if (It != Typed.end()) L = It->first + "=" + It->second;
    }
    return Sent;
}

using testsupport::answerNextModal;

// One TFormResults lives through all five submissions, so their order matters: two pages put their
// fields on its stack, then the three forms of send.htm print, save and mail what is stacked.
TEST(OrderForm, TwoPagesPrintedSavedAndMailed) {
    QTemporaryDir Dir;
    const std::string Pdf = (Dir.path() + "/report.pdf").toStdString();
    // Has to be set before the first form of send.htm is submitted, so that its letter goes to a
    // PDF the test can read.
    viewer::Printer().setOutputFormat(QPrinter::PdfFormat);
    viewer::Printer().setOutputFileName(QString::fromStdString(Pdf));
    mailtest::ServerProcess Server("smtp_server.py", {"--dir", Dir.path().toStdString()});

    QWidget Window;
    shell::TResultsWindowHost Host(&Window);
    Lines Shown;
    Host.Template = [](const std::string& Name) -> std::optional<Lines> {
        const std::string Text = testsupport::slurp(demo(Name));
        if (Text.empty()) return std::nullopt;
        return web::TemplateLines(Text);
    };
    // No page is really opened: the host only notes which one was asked for, and the test submits
    // the next form itself.
    Host.LoadPage = [&](const std::string& Name) { Shown.push_back(Name); };
    // The folder in this name does not reach the mail: its subject is expected to say just
    // "send.htm".
    Host.CurrentPage = [] { return std::string("order/send.htm"); };
    Host.ServerAddr = [&] { return Server.address(); };
    web::TFormResults Results(Host);
    auto send = [&](const std::pair<std::string, Lines>& Sent) {
        Results.ViewerFormSubmit(Sent.first, "Get", Sent.second);
    };

    send(submit("order.htm", 0, {{"name", "Ann Smith"}, {"town", "Leeds"}}));
    send(submit("choice.htm", 0));
    EXPECT_EQ(Shown, (Lines{"choice.htm", "send.htm"}));

    send(submit("send.htm", 0)); // print
    ASSERT_EQ(pdftools::pages(Pdf), 1);
    const std::string Letter = pdftools::text(Pdf, 1);
    // The parts come from both stacked pages, and the last one shows a field set into a sentence
    // of the letter.
    for (const char* Part :
         {"Ann Smith", "Leeds", "Quill pen", "Black", "post", "Thank you, Ann Smith."})
        EXPECT_NE(Letter.find(Part), std::string::npos) << Part << " in\n" << Letter;
    // A marker left in the text would mean that a place in the template was not filled in.
    EXPECT_EQ(Letter.find("<!--@"), std::string::npos);

    const std::string Saved = (Dir.path() + "/my order.txt").toStdString();
    // The answer is set up before the submission, because the modal dialog holds up send() until
    // something closes it.
    answerNextModal<QFileDialog>([&](QFileDialog& Save) {
        EXPECT_EQ(Save.windowTitle(), "Save Results To:-");
        EXPECT_EQ(Save.selectedFiles().value(0).section('/', -1), "order.txt");
        Save.setDirectory(Dir.path());
        // This is the object name Qt gives the name field of its own file dialog; a native dialog
        // has no such child.
        auto* Name = Save.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(Name);
        Name->setText("my order"); // the dialog adds ".txt"
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&Save, "accept");
    });
    send(submit("send.htm", 1)); // save
    const std::string File = testsupport::slurp(Saved);
    // The street was never typed in, yet it is saved as an empty field; the lines end in CR LF and
    // keep the order of the form.
    EXPECT_TRUE(File.starts_with("name=Ann Smith\r\nstreet=\r\ntown=Leeds\r\n")) << File;
    EXPECT_NE(File.find("\r\nitem=Quill pen\r\ncolour=Black\r\n"), std::string::npos) << File;

    // The mail form reports its end in a message box, which would block the test just as the file
    // dialog does.
    answerNextModal<QMessageBox>([](QMessageBox& Box) {
        EXPECT_EQ(Box.text(), "Transmission complete");
        Box.accept();
    });
    send(submit("send.htm", 2)); // e-mail, and a new order
    const std::string Mail = testsupport::slurp((Dir.path() + "/1.eml").toStdString());
    EXPECT_NE(Mail.find("To:       <orders@example.com>\r\n"), std::string::npos) << Mail;
    EXPECT_NE(Mail.find("Subject:  send.htm from Quillpost\r\n"), std::string::npos) << Mail;
    // The blank line ends the mail's header, so the body starts with the first field of the first
    // page: printing and saving have left the stack whole.
    EXPECT_NE(Mail.find("\r\n\r\nname=Ann Smith\r\n"), std::string::npos) << Mail;
    // Only this last form empties the stack, which makes room for a new order.
    EXPECT_EQ(Results.ResultStack(), nullptr);
    EXPECT_EQ(Shown.back(), "thanks.htm");
}

TEST(OrderForm, CancellingTheSaveDialogSavesNothing) {
    QTemporaryDir Dir;
    QWidget Window;
    shell::TResultsWindowHost Host(&Window);
    web::TFormResults Results(Host);
    QString Proposed;
    answerNextModal<QFileDialog>([&](QFileDialog& Save) {
        // Should a file be written after all, it would land in the folder checked below.
        Save.setDirectory(Dir.path());
        // The name has to be read now, as the dialog is closed before the submission returns.
        Proposed = Save.findChild<QLineEdit*>("fileNameEdit")->text();
        Save.reject();
    });
    // The part of the action after the question mark is what the dialog proposes as file name.
    Results.ViewerFormSubmit("FILE?results.txt", "Get", {"a=1"});
    EXPECT_EQ(Proposed, "results.txt");
    EXPECT_TRUE(QDir(Dir.path()).isEmpty());
    // Cancelling loses nothing: the field is still stacked and could be saved again.
    EXPECT_EQ(web::CollectResults(Results.ResultStack()), Lines{"a=1"});
}

} // namespace
