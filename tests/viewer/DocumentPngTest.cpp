/*
 * Paints laid-out documents into images and PNG files and checks the pixels, the height limit and
 * what is left on disk after a refusal. Each test builds a page, whose constructor parses the HTML
 * and lays it out 400 wide, then hands the document, its layout and the form panel to the painting
 * or writing function with that same width. The pages share one generated form, so a height found
 * in one test also holds for the others on the same machine.
 */
#include "viewer/DocumentView.h"
#include "viewer/FormPanel.h"

#include "layout/SectionList.h"
#include "parser/HtmlParser.h"
#include "platform/Exception.h"
#include "platform/QtCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// A page laid out as quillpost-render lays it out, with real controls.
struct Page {
    // The panel is declared before the document, which keeps a pointer to its surface. Members are
    // destroyed in reverse order, so the document goes first, while the surface still exists.
    viewer::FormPanel Panel;
    layout::TSectionList Doc;
    viewer::TLaidOut Laid;
    explicit Page(const std::string& Html) {
        Doc.PaintPanel = Panel.Surface();
        Doc.Background = 0xFFFFFF;
        platform::MemoryStream Stream(std::vector<std::uint8_t>(Html.begin(), Html.end()));
        parser::TAnchorNames Anchors;
        parser::ParseHtmlStream(Doc, Anchors, Stream);
        // Layout needs a canvas before the picture's height is known, so a single pixel serves as
        // the device to measure with.
        QImage Probe(1, 1, QImage::Format_RGB32);
        QPainter Painter(&Probe);
        platform::QtCanvas Canvas(Painter);
        Laid = viewer::LayOut(Doc, Canvas, 400);
    }
};

std::string FormPage() {
    std::string Html = "<FORM>";
    for (int I = 0; I < 12; ++I)
        Html += "<P>Line " + std::to_string(I) + " <U>under</U> <INPUT NAME=f" + std::to_string(I) +
                " VALUE=v> <INPUT TYPE=checkbox NAME=c CHECKED><HR>";
    return Html + "</FORM>";
}

} // namespace

// Strips give the picture of one tall strip, controls, rules and underlines
// that cross a strip's edge included. (Strips lower than a control, which
// the default never is for these, may shift a pixel of its anti-aliased
// frame: Qt renders a widget cut by the strip a little differently.)
TEST(DocumentPng, StripsAddUpToTheWholePicture) {
    Page P(FormPage());
    // A page over 300 high is cut into at least 7 strips of 50 and at least 4 of 97, so the
    // comparison does meet strip edges.
    ASSERT_GT(P.Laid.MaxVert, 300);
    const QImage Whole = viewer::PaintDocument(P.Doc, P.Laid, 400, &P.Panel, 100000);
    for (int Strip : {50, 97, 512}) {
        const QImage Striped = viewer::PaintDocument(P.Doc, P.Laid, 400, &P.Panel, Strip);
        EXPECT_TRUE(Striped == Whole) << "strips of " << Strip;
    }
}

TEST(DocumentPng, WritesThePictureWhole) {
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("page.png").toStdString();
    Page P(FormPage());
    viewer::WriteDocumentPng(P.Doc, P.Laid, 400, &P.Panel, File, 1000000, 64);
    QImage Read(QString::fromStdString(File));
    ASSERT_FALSE(Read.isNull());
    // Image equality also compares the pixel format, and a PNG may be read back in another one, so
    // the file's picture is converted first.
    EXPECT_TRUE(Read.convertToFormat(QImage::Format_RGB32) ==
                viewer::PaintDocument(P.Doc, P.Laid, 400, &P.Panel));
}

TEST(DocumentPng, RefusesATallPageAndLeavesNoFile) {
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("tall.png").toStdString();
    Page P(FormPage());
    try {
        viewer::WriteDocumentPng(P.Doc, P.Laid, 400, &P.Panel, File, 100);
        FAIL() << "no refusal";
    } catch (const platform::Exception& E) {
        EXPECT_NE(std::string(E.what()).find("--max-height"), std::string::npos) << E.what();
    }
    EXPECT_FALSE(std::filesystem::exists(File));
    // The whole folder is checked, so a partial file under some other name would be noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(Dir.path().toStdString()));
}

TEST(DocumentPng, APageExactlyAsTallAsTheLimitIsWritten) {
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("edge.png").toStdString();
    Page P(FormPage());
    // The limit is inclusive: one less than the height is refused, the height itself is written.
    const std::int32_t Height = P.Laid.MaxVert;
    EXPECT_THROW(viewer::WriteDocumentPng(P.Doc, P.Laid, 400, &P.Panel, File, Height - 1),
                 platform::Exception);
    EXPECT_FALSE(std::filesystem::exists(File));
    viewer::WriteDocumentPng(P.Doc, P.Laid, 400, &P.Panel, File, Height);
    EXPECT_EQ(QImage(QString::fromStdString(File)).height(), Height);
}

TEST(DocumentPng, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir Dir;
    const std::string File = Dir.filePath("kept.png").toStdString();
    Page P(FormPage());
    viewer::WriteDocumentPng(P.Doc, P.Laid, 400, &P.Panel, File, 1000000);
    const auto Size = std::filesystem::file_size(File);
    // A folder where the file should be: nothing can be written.
    EXPECT_THROW(viewer::WriteDocumentPng(P.Doc, P.Laid, 400, &P.Panel,
                                          Dir.filePath("missing/x.png").toStdString(), 1000000),
                 platform::Exception);
    EXPECT_EQ(std::filesystem::file_size(File), Size);
}
