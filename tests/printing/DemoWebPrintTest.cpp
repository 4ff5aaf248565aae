// The demonstration web compiled by quillpost-compile and printed with
// --print-all, as a reader's copy would do it.
#include "shell/PrintCommand.h"
#include "web/PdfOutline.h"

#include "tests/PdfTools.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(DemoWeb, PrintAllOfTheCompiledWebHasItsOutline) {
    QTemporaryDir Dir;
    const QString Stub = Dir.path() + "/stub", Web = Dir.path() + "/demo";
    // The print command below runs inside the test and reads the web out of the compiled file, so
    // the stub need not be a program that can start.
    std::ofstream(Stub.toStdString()) << "stands in for the program";
    QProcess Compile;
    // --print-all gives the web its right here, when it is compiled; without it the command is
    // refused, as the second case of the next test shows.
    Compile.start(QP_COMPILE,
                  {QP_DEMOWEB "/quillpost.htm", "-o", Web, "--print-all", "--stub", Stub});
    ASSERT_TRUE(Compile.waitForFinished(60000));
    ASSERT_EQ(Compile.exitCode(), 0) << Compile.readAllStandardError().toStdString();

    const std::string Out = (Dir.path() + "/demo.pdf").toStdString();
    ASSERT_EQ(shell::RunPrintCommand({"--print-all", Out}, Web.toStdString()), 0);
    const std::vector<web::TOutlineItem> Outline = web::ReadPdfOutline(Out);
    std::vector<std::string> Titles;
    for (const auto& Item : Outline) Titles.push_back(Item.Title);
    EXPECT_EQ(Titles, (std::vector<std::string>{
                          "Welcome to Quillpost", "Reading a web", "The compiled web", "Image maps",
                          "Order form - your address", "Order form - your choice"}));
    // A topic may run over several pages, so the six titles set only a lower limit.
    const int Pages = pdftools::pages(Out);
    ASSERT_GE(Pages, static_cast<int>(Outline.size()));
    // Strictly rising numbers mean that no two topics start on the same page.
    for (std::size_t I = 1; I < Outline.size(); ++I)
        EXPECT_GT(Outline[I].Page, Outline[I - 1].Page);
    // pdftools counts pages from 1 and the outline from 0, hence the + 1 where the last topic is
    // looked up below.
    EXPECT_NE(pdftools::text(Out, 1).find("Welcome to Quillpost"), std::string::npos);
    // The banner, the chapter buttons and the photo come from the store.
    EXPECT_GE(pdftools::images(Out, 1), 3);
    EXPECT_NE(pdftools::text(Out, Outline.back().Page + 1).find("Order form, page 2 of 2"),
              std::string::npos);
}

// The real program with the demo web appended, started without a screen.
TEST(DemoWeb, TheCompiledProgramPrintsOnlyWhatItsRightsAllow) {
    QTemporaryDir Dir;
    struct Case {
        QStringList Options;
        QStringList Args;
        int Status;
        const char* Said;
    };
    // Print All has to be asked for, while single pages are allowed until forbidden: the second
    // and fourth cases compile the same web, which refuses the one command and carries out the
    // other.
    const Case Cases[] = {
        {{"--print-all"}, {"--print-all", "all.pdf"}, 0, "Printed 6 of 6 pages"},
        {{}, {"--print-all", "all.pdf"}, 1, "This web does not allow Print All"},
        {{"--no-print"},
         {"--print", "guide/maps.htm", "one.pdf"},
         1,
         "This web does not allow printing"},
        {{}, {"--print", "guide/maps.htm", "one.pdf"}, 0, "Printed 1 of 1 pages"},
    };
    for (const Case& C : Cases) {
        const QString Web = Dir.path() + "/demo";
        QProcess Compile;
        Compile.start(QP_COMPILE, QStringList{QP_DEMOWEB "/quillpost.htm", "-o", Web, "--stub",
                                              QP_QUILLPOST, "--no-index"} +
                                      C.Options);
        ASSERT_TRUE(Compile.waitForFinished(60000));
        ASSERT_EQ(Compile.exitCode(), 0) << Compile.readAllStandardError().toStdString();
        // All cases share one folder; without this the all.pdf of the first would still be there
        // when the second expects none.
        QFile::remove(Dir.path() + "/" + C.Args.back());
        QProcess Run;
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        // A platform setting inherited from the test run could pick a screenless mode for the
        // program, which has to manage without that help.
        Env.remove("QT_QPA_PLATFORM");
        Env.remove("DISPLAY");
        Run.setProcessEnvironment(Env);
        // The PDF names in Args are relative, so this is what puts them in the temporary folder.
        Run.setWorkingDirectory(Dir.path());
        Run.start(Web, C.Args);
        ASSERT_TRUE(Run.waitForFinished(60000));
        // Success and refusal are looked for in both streams together, so the test does not depend
        // on which one carries the message.
        const QString Said = Run.readAllStandardOutput() + Run.readAllStandardError();
        EXPECT_EQ(Run.exitCode(), C.Status) << Said.toStdString();
        EXPECT_TRUE(Said.contains(C.Said)) << Said.toStdString();
        const std::string Out = (Dir.path() + "/" + C.Args.back()).toStdString();
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(Out)), C.Status == 0);
        if (C.Status == 0 && C.Args[0] == "--print-all") {
            EXPECT_EQ(web::ReadPdfOutline(Out).size(), 6u);
        }
    }
}

} // namespace
