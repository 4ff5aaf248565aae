/*
 * Prints laid-out documents to PDF files in a temporary folder and reads the files back, to check
 * which sheets a page range yields, where pages break and how a refused job is reported. load()
 * must run first: it parses the lines into Doc and lays them out at screen width. print() then
 * sends a range of Doc to a PDF, keeps the sheet count in LastPrinted and returns the path. The
 * range and table tests first print a long document whole and measure from that, so neither
 * assumes a fixed number of lines per page.
 */
#include "viewer/FormPanel.h"
#include "viewer/Printing.h"

#include "tests/PdfTools.h"

#include "layout/FormControls.h"
#include "layout/SectionList.h"
#include "parser/HtmlParser.h"

#include "platform/QtCanvas.h"

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lines "Line 1" to "Line N", one paragraph each: several pages.
std::vector<std::string> longPage(int N) {
    std::vector<std::string> L{"<html><body>"};
    for (int I = 1; I <= N; ++I) L.push_back("<p>Line " + std::to_string(I) + "</p>");
    L.push_back("</body></html>");
    return L;
}

class PrintRangeTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    viewer::FormPanel Panel;
    // Takes its surface from Panel, so Panel has to be declared above it: members are built in
    // this order and destroyed in reverse.
    layout::TSectionList Doc{nullptr, Panel.Surface()};
    parser::TAnchorNames Anchors;

    void load(const std::vector<std::string>& Lines) {
        parser::ParseHtmlLines(Doc, Anchors, Lines);
        QImage Screen(800, 600, QImage::Format_RGB32);
        QPainter P(&Screen);
        platform::QtCanvas Canvas(P);
        int Width = 0;
        std::int32_t Next = 0;
        Doc.Reflow(Canvas, 0, 780, Width, Next);
    }
    // Repeated calls with the default name write to the same path, so read one result before
    // printing the next, or pass a separate name as for "all.pdf".
    std::string print(int From, int To, const char* Name = "out.pdf") {
        const std::string File = (Dir.path() + "/" + Name).toStdString();
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(QString::fromStdString(File));
        Printer.setPageSize(QPageSize(QPageSize::A4));
        LastPrinted = viewer::PrintRange(Doc, Printer, From, To);
        return File;
    }
    int LastPrinted = 0;
};

bool has(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

TEST_F(PrintRangeTest, RangesTakeTheirNumberOfSheets) {
    load(longPage(160));
    const std::string All = print(1, 9999, "all.pdf");
    const int Pages = pdftools::pages(All);
    // With four pages or more, 2 to 3 stops short of the last page and 3 to the end still gives at
    // least two sheets.
    ASSERT_GE(Pages, 4);
    EXPECT_EQ(LastPrinted, Pages);
    // Every line once, the last on the last sheet, which is not empty.
    EXPECT_TRUE(has(pdftools::text(All, 1), "Line 1\n"));
    EXPECT_TRUE(has(pdftools::text(All, Pages), "Line 160"));
    std::string Whole;
    for (int P = 1; P <= Pages; ++P) Whole += pdftools::text(All, P);
    for (int I = 1; I <= 160; ++I) {
        const std::string L = "Line " + std::to_string(I) + "\n";
        // Equal positions mean at most one occurrence, but a missing line gives npos twice, so the
        // next check is needed too.
        EXPECT_EQ(Whole.find(L), Whole.rfind(L)) << L;
        EXPECT_TRUE(has(Whole, L)) << L;
    }

    struct Case {
        int From, To, Sheets, FirstPage;
    };
    // An end past the last page is cut to it. With 5 pages the last case asks for 3 to 10 and gets
    // pages 3, 4 and 5, which is 5 - 2 = 3 sheets.
    const Case Cases[] = {
        {2, 3, 2, 2},
        {1, 1, 1, 1},
        {Pages, 9999, 1, Pages},
        {3, Pages + 5, Pages - 2, 3},
    };
    for (const Case& C : Cases) {
        const std::string Part = print(C.From, C.To);
        EXPECT_EQ(pdftools::pages(Part), C.Sheets) << C.From << "-" << C.To;
        EXPECT_EQ(LastPrinted, C.Sheets);
        // Sheets of the part count from 1 again: for 2 to 3, sheet 2 is compared with page 2 + 2 -
        // 1 = 3 of the whole print.
        for (int S = 1; S <= C.Sheets; ++S)
            EXPECT_EQ(pdftools::text(Part, S), pdftools::text(All, C.FirstPage + S - 1))
                << C.From << "-" << C.To << " sheet " << S;
    }
}

TEST_F(PrintRangeTest, ATableThatWouldBeCutStartsTheNextPage) {
    // Find how many lines fill the first page, then put a table where the
    // page ends.
    load(longPage(160));
    const std::string All = print(1, 9999, "all.pdf");
    const std::string First = pdftools::text(All, 1);
    int LastOnPage1 = 0;
    for (int I = 1; I <= 160; ++I)
        if (First.find("Line " + std::to_string(I) + "\n") != std::string::npos) LastOnPage1 = I;
    ASSERT_GT(LastOnPage1, 5);
    // Stopping three lines early leaves a little room on page 1, too little for twelve rows. If 50
    // lines fit, 47 come before the table.
    std::vector<std::string> L = longPage(LastOnPage1 - 3);
    // Takes off the closing tags so that the table lands inside the body; they are added again
    // after it.
    L.pop_back();
    L.push_back("<table border=1>");
    for (int R = 1; R <= 12; ++R) L.push_back("<tr><td>Row " + std::to_string(R) + "</td></tr>");
    L.push_back("</table></body></html>");
    Doc.Clear();
    load(L);
    const std::string File = print(1, 9999);
    ASSERT_EQ(pdftools::pages(File), 2);
    EXPECT_EQ(pdftools::text(File, 1).find("Row 1\n"), std::string::npos);
    EXPECT_NE(pdftools::text(File, 2).find("Row 1\n"), std::string::npos);
    EXPECT_NE(pdftools::text(File, 2).find("Row 12"), std::string::npos);
}

TEST_F(PrintRangeTest, ARangePastTheEndPrintsNothing) {
    load(longPage(3));
    const std::string File = print(2, 4);
    EXPECT_EQ(LastPrinted, 0);
    EXPECT_EQ(pdftools::pages(File), 1); // the job's one blank sheet
    EXPECT_FALSE(has(pdftools::text(File, 1), "Line"));
}

TEST_F(PrintRangeTest, FormControlsShowWhatTheReaderEnteredAndTheScreenStays) {
    load({"<form action=\"PRINT?r.htm\">Name <input name=who value=start>",
          "<input type=checkbox name=c checked> <input type=submit></form>"});
    auto& Form = dynamic_cast<layout::ThtmlForm&>(*Doc.DocForms.at(0));
    auto& Edit = dynamic_cast<layout::TEditFormControlObj&>(*Form.MemberControls.at(0));
    // Changes the widget only. The markup still says "start", so the text in the PDF tells which
    // of the two was printed.
    Edit.Edit().setText("Typed by reader");
    const std::int32_t Height = Doc.Count() ? Doc[Doc.Count() - 1].LaidTop : 0;
    const std::string File = print(1, 9999);
    EXPECT_EQ(pdftools::pages(File), 1);
    const std::string Text = pdftools::text(File, 1);
    EXPECT_TRUE(has(Text, "Typed by reader")) << Text;
    EXPECT_FALSE(has(Text, "start")) << Text;
    // Printing lays out a copy: the shown document keeps its layout.
    EXPECT_EQ(Doc.Count() ? Doc[Doc.Count() - 1].LaidTop : 0, Height);
    EXPECT_EQ(Edit.Edit().text(), "Typed by reader");
}

TEST_F(PrintRangeTest, ThePrinterRefusingTheJobRaises) {
    load(longPage(2));
    QPrinter Printer;
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Dir.path() + "/no/such/folder/out.pdf");
    EXPECT_THROW(viewer::PrintRange(Doc, Printer, 1, 9999), platform::Exception);
}

TEST_F(PrintRangeTest, NoPrinterIsRefusedAndAFileChosenLaterStillPrints) {
    load(longPage(2));
    // What Qt offers where no printer is installed.
    QPrinter Printer;
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName({});
    EXPECT_THROW(viewer::PrintRange(Doc, Printer, 1, 9999), platform::Exception);
    const std::string File = (Dir.path() + "/chosen.pdf").toStdString();
    // Reuses the printer that was just refused, so the failed attempt must not leave a job open on
    // it.
    Printer.setOutputFileName(QString::fromStdString(File));
    EXPECT_EQ(viewer::PrintRange(Doc, Printer, 1, 9999), 1);
    EXPECT_EQ(pdftools::pages(File), 1);
}

TEST_F(PrintRangeTest, DocumentsShareAJobOneAfterTheOther) {
    load(longPage(2));
    const std::string File = (Dir.path() + "/joined.pdf").toStdString();
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(QString::fromStdString(File));
    viewer::TPrintJob Job(Printer);
    EXPECT_EQ(viewer::PrintRange(Doc, Job, 1, 9999), 1);
    EXPECT_EQ(Job.Sheets(), 1);
    // The return value counts the sheets of this call, while Sheets() adds up the whole job.
    EXPECT_EQ(viewer::PrintRange(Doc, Job, 1, 9999), 1);
    EXPECT_EQ(Job.Sheets(), 2);
    Job.Finish();
    EXPECT_EQ(pdftools::pages(File), 2);
    EXPECT_TRUE(has(pdftools::text(File, 2), "Line 2"));
}

} // namespace
