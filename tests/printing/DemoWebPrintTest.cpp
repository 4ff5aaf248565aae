// The demonstration web compiled by quillpost-compile and printed with
// --print-all, as a reader's copy would do it.
#include "shell/PdfOutline.h"
#include "shell/PrintCommand.h"

#include "tests/PdfTools.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(DemoWeb, PrintAllOfTheCompiledWebHasItsOutline) {
    QTemporaryDir Dir;
    const QString Stub = Dir.path() + "/stub", Web = Dir.path() + "/demo";
    std::ofstream(Stub.toStdString()) << "stands in for the program";
    QProcess Compile;
    Compile.start(QP_COMPILE,
                  {QP_DEMOWEB "/quillpost.htm", "-o", Web, "--print-all", "--stub", Stub});
    ASSERT_TRUE(Compile.waitForFinished(60000));
    ASSERT_EQ(Compile.exitCode(), 0) << Compile.readAllStandardError().toStdString();

    const std::string Out = (Dir.path() + "/demo.pdf").toStdString();
    ASSERT_EQ(shell::RunPrintCommand({"--print-all", Out}, Web.toStdString()), 0);
    const std::vector<shell::TOutlineItem> Outline = shell::ReadPdfOutline(Out);
    std::vector<std::string> Titles;
    for (const auto& Item : Outline) Titles.push_back(Item.Title);
    EXPECT_EQ(Titles, (std::vector<std::string>{
                          "Welcome to Quillpost", "Reading a web", "The compiled web", "Image maps",
                          "Order form - your address", "Order form - your choice"}));
    const int Pages = pdftools::pages(Out);
    ASSERT_GE(Pages, static_cast<int>(Outline.size()));
    for (std::size_t I = 1; I < Outline.size(); ++I)
        EXPECT_GT(Outline[I].Page, Outline[I - 1].Page);
    EXPECT_NE(pdftools::text(Out, 1).find("Welcome to Quillpost"), std::string::npos);
    // The banner, the chapter buttons and the photo come from the store.
    EXPECT_GE(pdftools::images(Out, 1), 3);
    EXPECT_NE(pdftools::text(Out, Outline.back().Page + 1).find("Order form, page 2 of 2"),
              std::string::npos);
}

} // namespace
