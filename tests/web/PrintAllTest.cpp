/*
 * Checks two parts of printing a whole web: the list of pages in print order, and the outline of
 * titles put into a finished PDF. The list test builds a directory in memory from name and number
 * pairs and compares the complete result. The outline tests write a real PDF into a temporary
 * folder, change it in place through its path and read it back from disk, so a later step sees
 * what an earlier one saved.
 */
#include "web/PdfOutline.h"
#include "web/PrintAllList.h"

#include "tests/PdfTools.h"

#include "platform/Exception.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace web {
namespace {

using Names = std::vector<std::string>;

store::WebDirectory web(const std::vector<std::pair<std::string, int>>& Entries) {
    store::WebDirectory D;
    for (const auto& [Name, Sequence] : Entries) {
        store::TCompDef Def;
        Def.PrintSequence = Sequence;
        D.add(Name, Def);
    }
    return D;
}

TEST(PrintAllList, Order) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, int>> Entries;
        Names Expected;
    };
    // A page numbered 0 is left out, as PIC.GIF shows, while -1 is listed, and after the positive
    // numbers: 1, 123456789, -1.
    const Case Cases[] = {
        {"by number, equal numbers by name",
         {{"TEN.HTM", 10}, {"B.HTM", 2}, {"A.HTM", 2}, {"PIC.GIF", 0}},
         {"A.HTM", "B.HTM", "TEN.HTM"}},
        {"no numbered page", {{"A.HTM", 0}, {"B.HTM", 0}}, {}},
        {"numbers, not their digits",
         {{"X.HTM", 100}, {"Y.HTM", 99}, {"Z.HTM", 1}},
         {"Z.HTM", "Y.HTM", "X.HTM"}},
        {"names in folders, any case",
         {{"b\\Z.HTM", 1}, {"A\\Z.HTM", 1}, {"a\\y.htm", 1}},
         {"a\\y.htm", "A\\Z.HTM", "b\\Z.HTM"}},
        {"a name met twice is printed once", {{"A.HTM", 3}, {"a.htm", 3}}, {"A.HTM"}},
        {"numbers wider than eight digits keep their names",
         {{"BIG.HTM", 123456789}, {"NEG.HTM", -1}, {"ONE.HTM", 1}},
         {"ONE.HTM", "BIG.HTM", "NEG.HTM"}},
    };
    for (const Case& C : Cases) EXPECT_EQ(PrintAllList(web(C.Entries)), C.Expected) << C.Name;
}

class PdfOutlineTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // Built from Dir, so Dir must stay declared above it: members are initialised in that order.
    std::string Pdf = (Dir.path() + "/out.pdf").toStdString();

    void writePages(int Count) {
        QPdfWriter Writer(QString::fromStdString(Pdf));
        // Declared after Writer, so it is destroyed first and ends the painting; the PDF is
        // complete once this method returns.
        QPainter P(&Writer);
        for (int I = 0; I < Count; ++I) {
            // The writer starts with its first page open; a new page at I = 0 would put a blank
            // one in front.
            if (I) Writer.newPage();
            P.drawText(100, 100, QString("page %1").arg(I + 1));
        }
    }
    QByteArray bytes() const {
        QFile F(QString::fromStdString(Pdf));
        F.open(QIODevice::ReadOnly);
        return F.readAll();
    }
};

TEST_F(PdfOutlineTest, TitlesPointAtTheirPages) {
    writePages(4);
    // Target pages count from 0, so 3 is the last of the four, while pdftools::text below counts
    // from 1.
    const std::vector<TOutlineItem> Items{
        {"Contents", 0}, {"Prices \xE2\x82\xAC and caf\xC3\xA9", 1}, {"Order form", 3}};
    AddPdfOutline(Pdf, Items);
    EXPECT_EQ(ReadPdfOutline(Pdf), Items);
    // Still a sound PDF of four pages with its text.
    EXPECT_EQ(pdftools::pages(Pdf), 4);
    EXPECT_NE(pdftools::text(Pdf, 4).find("page 4"), std::string::npos);
    // A second outline replaces the first.
    AddPdfOutline(Pdf, {{"Only", 2}});
    EXPECT_EQ(ReadPdfOutline(Pdf), (std::vector<TOutlineItem>{{"Only", 2}}));
    // An empty list takes the outline away.
    AddPdfOutline(Pdf, {});
    EXPECT_TRUE(ReadPdfOutline(Pdf).empty());
}

TEST_F(PdfOutlineTest, BadInputLeavesTheFileAsItWas) {
    writePages(2);
    const QByteArray Before = bytes();
    // Two pages are numbered 0 and 1, so 2 is the first number past the end. The valid item ahead
    // of it must not reach the file either.
    EXPECT_THROW(AddPdfOutline(Pdf, {{"a", 0}, {"past the end", 2}}), platform::EStreamError);
    EXPECT_EQ(bytes(), Before);

    QFile F(QString::fromStdString(Pdf));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not a pdf at all");
    // Puts the buffered bytes on disk before the file is opened again by its path.
    F.close();
    EXPECT_THROW(AddPdfOutline(Pdf, {{"a", 0}}), platform::EStreamError);
    EXPECT_EQ(bytes(), QByteArray("not a pdf at all"));
    EXPECT_THROW(AddPdfOutline((Dir.path() + "/missing.pdf").toStdString(), {}),
                 platform::EStreamError);
}

} // namespace
} // namespace web
