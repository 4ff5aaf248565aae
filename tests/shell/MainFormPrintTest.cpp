// Printing and form results through the main window: its menu commands and
// its viewers, on a web appended to a program file.
#include "shell/FormSubmissions.h"
#include "shell/MainForm.h"
#include "shell/Pages.h"
#include "shell/PrintMenu.h"

#include "shell/PrintStatus.h"
#include "tests/PdfTools.h"
#include "tests/support/Files.h"
#include "tests/support/TestForm.h"
#include "tests/web/WebFixture.h"
#include "viewer/HtmlViewer.h"
#include "viewer/PaintPanel.h"
#include "viewer/Printing.h"
#include "web/FormResults.h"
#include "web/PdfOutline.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace F = store::WebFlags;

namespace {

using testsupport::Form;

// Gives a page its place in Print All. Pages are printed by rising number, and 0 keeps a page out.
store::TCompDef sequence(int n) {
    store::TCompDef def;
    def.PrintSequence = n;
    return def;
}

// With an empty alternate the page is refused with an error. With a name, that page is used in its
// place.
store::TCompDef guarded(const std::string& alternate) {
    store::TCompDef def;
    def.SecurityDLL = "nolib"; // no such library anywhere, so the level is never granted
    def.SecurityLevel = 5;
    def.SecurityAlternate = alternate;
    return def;
}

// Encodes a small red square in memory, so the test web carries a real picture without a file
// beside the tests.
std::string png() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Has to fill at least three printed pages, since the range test prints pages 2 to 3 of it.
std::string longPage() {
    std::string page = "<title>Long</title>";
    for (int i = 1; i <= 160; ++i) page += "<p>Line " + std::to_string(i) + "</p>";
    return page;
}

// Answers the dialogs a print shows as a reader does, with their buttons:
// the print dialog's Print, then Yes or No to whether a file is to be
// replaced (after No, Cancel in the print dialog). Notes the questions.
class PrintAnswers {
public:
    explicit PrintAnswers(bool replace) : replace_(replace) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start(20);
    }
    QStringList questions;
    bool printDialogShown = false;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box != asked_) {
            asked_ = box;
            questions << box->text();
            click(box->button(replace_ ? QMessageBox::Yes : QMessageBox::No));
        } else if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            printDialogShown = true;
            if (!pressed_) {
                pressed_ = true;
                for (QPushButton* b : dialog->findChildren<QPushButton*>())
                    if (b->text() == "&Print") click(b);
            } else if (!replace_) {
                dialog->reject();
            }
        }
    }
    // From the event loop, since the click opens the next modal dialog.
    static void click(QAbstractButton* b) {
        if (b) QTimer::singleShot(0, b, &QAbstractButton::click);
    }
    QTimer poll_;
    bool replace_;
    bool pressed_ = false;
    QPointer<QMessageBox> asked_;
};

// Chooses "Pages" from `first` to `last` in the next print dialog, as a
// reader does, and prints.
void choosePages(int first, int last) {
    QTimer::singleShot(50, [=] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            auto* range = d->findChild<QRadioButton*>("printRange");
            auto* from = d->findChild<QSpinBox*>("from");
            auto* to = d->findChild<QSpinBox*>("to");
            if (range && from && to) {
                EXPECT_EQ(to->maximum(), 9999);
                EXPECT_EQ(to->value(), 9999);
                range->setChecked(true);
                to->setValue(last);
                from->setValue(first);
            }
            d->accept();
        }
    });
}

class MainFormPrint : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, which must therefore be declared first.
    std::string pdf = (dir.path() + "/out.pdf").toStdString();

    void SetUp() override {
        viewer::Printer().setOutputFormat(QPrinter::PdfFormat);
        viewer::Printer().setOutputFileName(QString::fromStdString(pdf));
    }
    // The program file of a web with these rights.
    shell::StartOptions web(std::uint16_t flags) {
        store::WebOptions options;
        options.StartPage = "INDEX.HTM";
        options.WebFlags = flags;
        webtest::Web w(
            {
                {"INDEX.HTM", "<title>Index</title><p>Index page</p>", sequence(0)},
                {"LATER.HTM", "<title>Second</title><p>Later page</p>", sequence(20)},
                {"EARLY.HTM", "<title>First</title><p>Early page</p>", sequence(10)},
                {"FORMS\\NEXT.HTM", "<title>Next</title><p>Next form</p>"},
                {"LONG.HTM", longPage()},
                {"FORMS\\REPORT.HTM",
                 "<title>Report</title><p><img src=\"../pics/seal.png\" width=40 height=40>"
                 "Dear <!--@Name@-->, you chose <!--@colour@-->.</p>"},
                {"PICS\\SEAL.PNG", png()},
                {"SECRET.HTM", "<p>Secret <!--@Name@--></p>", guarded("")},
                {"GUARDED.HTM", "<p>Guarded <!--@Name@--></p>", guarded("FORMS\\REPORT.HTM")},
            },
            options);
        const QString path = dir.filePath("web.exe");
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(w.bytes().data()),
                   static_cast<std::streamsize>(w.bytes().size()));
        return testsupport::start(path);
    }
    bool printed() const { return QFileInfo::exists(QString::fromStdString(pdf)); }
};

TEST_F(MainFormPrint, PrintAllPrintsTheSequenceAndLeavesTheScreenAlone) {
    Form form(web(F::PrintEnabled | F::PrintAllEnabled));
    form.Viewer()->SetDefFontSize(13);
    // QP_GRAB_PRINT_STATUS=FILE.png keeps a picture of the status dialog at
    // its first topic, for people to look at.
    QTimer grab;
    const QString grabFile = qEnvironmentVariable("QP_GRAB_PRINT_STATUS");
    QObject::connect(&grab, &QTimer::timeout, [&] {
        auto* status = form.findChild<shell::TfPrintStatus*>();
        if (!status || status->TopicName->text().isEmpty()) return;
        status->grab().save(grabFile);
        grab.stop();
    });
    if (!grabFile.isEmpty()) grab.start(0);
    PrintAnswers answers(true);
    form.Printing().PrintAll();
    EXPECT_TRUE(answers.printDialogShown);
    ASSERT_EQ(pdftools::pages(pdf), 2);
    EXPECT_NE(pdftools::text(pdf, 1).find("Early page"), std::string::npos);
    EXPECT_EQ(web::ReadPdfOutline(pdf),
              (std::vector<web::TOutlineItem>{{"First", 0}, {"Second", 1}}));
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    EXPECT_EQ(form.Viewer()->PageTitle(), "Index");
    EXPECT_EQ(form.PrintViewer()->DefFontSize(), 13);
    EXPECT_TRUE(form.errors.isEmpty());
}

// Print All asks where and what to print first, as File/Print does, and a
// file is replaced only when the reader says so.
TEST_F(MainFormPrint, PrintAllAsksFirstAndReplacesAFileOnlyWhenTold) {
    Form form(web(F::PrintEnabled | F::PrintAllEnabled));
    testsupport::spit(pdf, "the PDF File/Print wrote");
    const QString question =
        QString::fromStdString(pdf) + " already exists.\nDo you want to overwrite it?";
    {
        PrintAnswers keep(false);
        form.Printing().PrintAll();
        EXPECT_EQ(keep.questions, QStringList{question});
        EXPECT_EQ(testsupport::slurp(pdf), "the PDF File/Print wrote");
    }
    PrintAnswers replace(true);
    form.Printing().PrintAll();
    EXPECT_EQ(replace.questions, QStringList{question});
    EXPECT_EQ(pdftools::pages(pdf), 2);
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

// The range chosen counts the sheets of the whole run, over its pages.
TEST_F(MainFormPrint, PrintAllOfAChosenRange) {
    Form form(web(F::PrintEnabled | F::PrintAllEnabled));
    choosePages(2, 2);
    form.Printing().PrintAll();
    ASSERT_EQ(pdftools::pages(pdf), 1);
    EXPECT_NE(pdftools::text(pdf, 1).find("Later page"), std::string::npos);
    EXPECT_EQ(web::ReadPdfOutline(pdf), (std::vector<web::TOutlineItem>{{"Second", 0}}));
}

TEST_F(MainFormPrint, NoPrintingWithoutTheWebsRights) {
    Form noPrintAll(web(F::PrintEnabled));
    noPrintAll.Printing().PrintAll();
    EXPECT_FALSE(printed());
    Form noPrint(web(F::PrintAllEnabled));
    noPrint.Printing().PrintAll();
    noPrint.Printing().Print(); // would show the print dialog and wait if it printed
    EXPECT_FALSE(printed());
}

TEST_F(MainFormPrint, FilePrintPrintsThePageShownThroughThePrintDialog) {
    Form form(web(F::PrintEnabled));
    bool asked = false;
    QTimer::singleShot(50, [&] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            d->accept();
        }
    });
    form.Printing().Print();
    EXPECT_TRUE(asked);
    ASSERT_EQ(pdftools::pages(pdf), 1);
    EXPECT_NE(pdftools::text(pdf, 1).find("Index page"), std::string::npos);
}

TEST_F(MainFormPrint, FilePrintOfAChosenRange) {
    Form form(web(F::PrintEnabled));
    ASSERT_TRUE(form.Pages().LoadPage("long.htm", form.Viewer()));
    choosePages(2, 3);
    form.Printing().Print();
    ASSERT_EQ(pdftools::pages(pdf), 2);
    EXPECT_EQ(pdftools::text(pdf, 1).find("Line 1\n"), std::string::npos);
}

TEST_F(MainFormPrint, FormsStackThenPrintThroughATemplateOfTheWeb) {
    Form form(web(F::PrintEnabled));
    form.Submissions().Submit("STACK?first+forms\\next.htm", "Get", {"Name=Ann"});
    EXPECT_EQ(form.Pages().CurrentPage(), "forms\\next.htm");
    EXPECT_EQ(form.Viewer()->PageTitle(), "Next");
    EXPECT_FALSE(printed());
    form.Submissions().Submit("PRINTC?report.htm", "Get", {"colour=red", "colour=blue"});
    ASSERT_EQ(pdftools::pages(pdf), 1);
    const std::string text = pdftools::text(pdf, 1);
    EXPECT_NE(text.find("Dear Ann, you chose red"), std::string::npos) << text;
    EXPECT_NE(text.find("blue."), std::string::npos) << text;
    EXPECT_EQ(pdftools::images(pdf, 1), 1); // the seal, from the template's folder
    EXPECT_EQ(form.Pages().CurrentPage(), "forms\\next.htm");
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

// A printed form result shows no print dialog, so the file File/Print chose
// is replaced only after the same question.
TEST_F(MainFormPrint, APrintedFormResultAsksBeforeReplacingAFile) {
    Form form(web(F::PrintEnabled));
    testsupport::spit(pdf, "the PDF File/Print wrote");
    const QString question =
        QString::fromStdString(pdf) + " already exists.\nDo you want to overwrite it?";
    form.Submissions().Submit("STACK?first", "Get", {"Name=Ann"});
    {
        PrintAnswers keep(false);
        form.Submissions().Submit("PRINTC?report.htm+forms\\next.htm", "Get", {"colour=red"});
        EXPECT_EQ(keep.questions, QStringList{question});
    }
    EXPECT_EQ(testsupport::slurp(pdf), "the PDF File/Print wrote");
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM"); // still where the answers are
    PrintAnswers replace(true);
    form.Submissions().Submit("PRINTC?report.htm+forms\\next.htm", "Get", {"colour=red"});
    EXPECT_EQ(replace.questions, QStringList{question});
    ASSERT_EQ(pdftools::pages(pdf), 1);
    // The answers stacked before the first try were kept for the second.
    EXPECT_NE(pdftools::text(pdf, 1).find("Dear Ann, you chose red"), std::string::npos);
    EXPECT_EQ(form.Pages().CurrentPage(), "forms\\next.htm");
}

// Where no printer is set up, a printed form result asks where to print, as
// File/Print does, instead of refusing until File/Print has chosen a file;
// Cancel keeps the answers stacked on their page.
TEST_F(MainFormPrint, APrintedFormResultWithoutAPrinterAsksWhereToPrint) {
    viewer::Printer().setOutputFileName("");
    Form form(web(F::PrintEnabled));
    form.Submissions().Submit("STACK?first", "Get", {"Name=Ann"});
    int asked = 0;
    const auto answer = [&](bool print) {
        QTimer::singleShot(50, [&, print] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            ++asked;
            if (!print) return dialog->reject();
            if (auto* file = dialog->findChild<QLineEdit*>("filename"))
                file->setText(QString::fromStdString(pdf));
            dialog->accept();
        });
    };
    answer(false);
    form.Submissions().Submit("PRINTC?report.htm+forms\\next.htm", "Get", {"colour=red"});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(printed());
    EXPECT_EQ(form.Pages().CurrentPage(), "INDEX.HTM");
    answer(true);
    form.Submissions().Submit("PRINTC?report.htm+forms\\next.htm", "Get", {"colour=red"});
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(pdftools::pages(pdf), 1);
    EXPECT_NE(pdftools::text(pdf, 1).find("Dear Ann, you chose red"), std::string::npos);
    EXPECT_EQ(form.Pages().CurrentPage(), "forms\\next.htm");
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
}

TEST_F(MainFormPrint, AProtectedTemplateIsJudgedLikeAPage) {
    Form form(web(F::PrintEnabled));
    form.Submissions().Submit("PRINT?secret.htm", "Get", {"Name=Ann"});
    EXPECT_FALSE(printed());
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_TRUE(form.errors.front().startsWith("You are not authorised to view that page."))
        << form.errors.front().toStdString();

    form.errors.clear();
    form.Submissions().Submit("PRINT?guarded.htm", "Get", {"Name=Ann"});
    ASSERT_EQ(pdftools::pages(pdf), 1);
    const std::string text = pdftools::text(pdf, 1);
    EXPECT_NE(text.find("Dear Ann"), std::string::npos) << text; // the alternate's letter
    EXPECT_EQ(text.find("Guarded"), std::string::npos) << text;
}

TEST_F(MainFormPrint, ACallOfAMissingProgramSaysSo) {
    Form form(web(F::PrintEnabled));
    QString shown;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    form.Submissions().Submit("CALL?missing.exe", "Get", {"a=1"});
    EXPECT_EQ(shown, "Call to missing.exe failed code 2");
}

// The demo web's order form in the window, in authoring mode: typed into,
// its buttons clicked, the letter printed from the template beside the page.
TEST_F(MainFormPrint, TheDemoOrderFormInTheWindow) {
    const QString program = dir.filePath("plain.exe");
    std::ofstream(program.toStdString()) << "a program without a web";
    Form form(testsupport::start(program, QP_DEMOWEB "/order/order.htm"));
    ASSERT_TRUE(form.FormShow());
    form.resize(900, 1000); // every button of the pages in sight
    form.show();
    auto click = [&](const QString& caption) {
        QTest::qWait(30);
        for (QPushButton* b : form.Viewer()->PaintPanel()->findChildren<QPushButton*>())
            if (b->text() == caption && b->isVisible()) return b->click(), QTest::qWait(30), true;
        return false;
    };
    ASSERT_EQ(form.Viewer()->PageTitle(), "Order form - your address");
    QTest::qWait(30);
    const auto edits = form.Viewer()->PaintPanel()->findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.isEmpty());
    edits.front()->setText("Ann Smith");
    // The page printed from the window shows what was typed.
    QTimer::singleShot(50, [] {
        if (auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) d->accept();
    });
    form.Printing().Print();
    ASSERT_EQ(pdftools::pages(pdf), 1);
    EXPECT_NE(pdftools::text(pdf, 1).find("Ann Smith"), std::string::npos)
        << pdftools::text(pdf, 1);
    ASSERT_TRUE(click("Next page"));
    ASSERT_EQ(form.Viewer()->PageTitle(), "Order form - your choice");
    ASSERT_TRUE(click("Next page"));
    ASSERT_EQ(form.Viewer()->PageTitle(), "Order form - send your order");
    PrintAnswers replace(true); // the letter goes where the page went
    ASSERT_TRUE(click("Print the order"));
    ASSERT_EQ(pdftools::pages(pdf), 1);
    const std::string letter = pdftools::text(pdf, 1);
    EXPECT_NE(letter.find("Thank you, Ann Smith."), std::string::npos) << letter;
    EXPECT_NE(letter.find("Quill pen"), std::string::npos) << letter;
    EXPECT_TRUE(form.errors.isEmpty()) << form.errors.join("\n").toStdString();
    // A template missing beside the page is an error the reader sees.
    form.Submissions().Submit("PRINT?nothere.htm", "Get", {"a=1"});
    ASSERT_EQ(form.errors.size(), 1);
    EXPECT_TRUE(form.errors[0].startsWith("Can't locate file: ")) << form.errors[0].toStdString();
}

} // namespace
