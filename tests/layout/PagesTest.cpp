// Every page in pages/ laid out by the render tool, compared byte for byte
// with the dump stored beside it. After an intended change of layout the
// README's one-line command writes the dumps anew; review their diff.

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Pages = QP_LAYOUT_PAGES;

std::vector<std::string> PageNames() {
    std::vector<std::string> Names;
    for (const auto& E : fs::directory_iterator(Pages))
        if (E.path().extension() == ".htm") Names.push_back(E.path().stem().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> R;
    std::istringstream In(Text);
    for (std::string L; std::getline(In, L);) R.push_back(L);
    return R;
}

// Where the two texts first differ, as "line N: expected ... got ...".
std::string FirstDifference(const std::string& Expected, const std::string& Got) {
    const auto E = Lines(Expected), G = Lines(Got);
    for (std::size_t I = 0; I < std::max(E.size(), G.size()); ++I) {
        const std::string A = I < E.size() ? E[I] : "(end)", B = I < G.size() ? G[I] : "(end)";
        if (A != B)
            return "line " + std::to_string(I + 1) + ":\n  expected " + A + "\n  got      " + B;
    }
    return "the texts differ at their ends";
}

class LayoutPages : public testing::TestWithParam<std::string> {};

TEST_P(LayoutPages, DumpAsStored) {
    const fs::path Page = Pages / (GetParam() + ".htm");
    const fs::path Stored = Pages / (GetParam() + ".json");
    ASSERT_TRUE(fs::exists(Stored)) << Stored << " is missing";

    QProcess Tool;
    Tool.start(QP_RENDER_TOOL,
               {QString::fromStdString(Page.string()), "--dump-layout", "--test-metrics"});
    ASSERT_TRUE(Tool.waitForFinished(60000)) << "the render tool did not finish";
    ASSERT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
    const std::string Got = Tool.readAllStandardOutput().toStdString();
    const std::string Expected = testsupport::slurp(Stored);
    EXPECT_TRUE(Got == Expected) << Page.filename() << " lays out differently, "
                                 << FirstDifference(Expected, Got);
}

INSTANTIATE_TEST_SUITE_P(Pages, LayoutPages, testing::ValuesIn(PageNames()), [](const auto& Info) {
    std::string N = Info.param;
    for (char& C : N)
        if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
    return N;
});

// The picture the tool paints is what the window shows: the BODY
// BACKGROUND tiled from the document's top left, under the text.
TEST(RenderTool, PaintsTheBackgroundTile) {
    testsupport::TempDir Dir;
    const std::string Out = (Dir / "out.png").string();
    QProcess Tool;
    Tool.start(QP_RENDER_TOOL, {QString::fromStdString((Pages / "body-background.htm").string()),
                                "--png", QString::fromStdString(Out)});
    ASSERT_TRUE(Tool.waitForFinished(60000)) << "the render tool did not finish";
    ASSERT_EQ(Tool.exitCode(), 0) << Tool.readAllStandardError().toStdString();
    const QImage Picture(QString::fromStdString(Out));
    const QImage Tile(QString::fromStdString((Pages / "picture.bmp").string()));
    ASSERT_FALSE(Picture.isNull());
    ASSERT_FALSE(Tile.isNull());
    // Right of the one short line of text, to the bottom of the picture.
    int Compared = 0;
    for (int Y = 1; Y < Picture.height(); Y += 7)
        for (int X = 500; X < 800; X += 13, ++Compared)
            ASSERT_EQ(Picture.pixel(X, Y), Tile.pixel(X % Tile.width(), Y % Tile.height()))
                << "at " << X << "," << Y;
    EXPECT_GT(Compared, 20);
}

} // namespace
