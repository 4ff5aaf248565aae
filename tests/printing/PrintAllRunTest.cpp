/*
 * Builds small webs in memory, prints them to PDF and reads the result back with the PDF tools. A
 * web is written and reopened first; its directory then gives the names to print, a loader fetches
 * each page into one shared document, and the outline gathered on the way goes to WritePdf for the
 * file. Some tests go round the directory or the page printing to reach missing pages, refused
 * pages and failing jobs. Others check cancelling, and what happens to a file that already stands
 * at the target.
 */
#include "shell/PrintAll.h"
#include "shell/PrintDocument.h"
#include "web/PrintAllList.h"

#include "tests/PdfTools.h"

#include "store/WebWriter.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

// Sequence orders the pages in Print All, and 0 leaves a page out.
struct Page {
    std::string Name;
    int Sequence;
    std::string Title;
};

// A web in memory whose pages say their own title in their text.
class PrintAllRun : public ::testing::Test {
protected:
    // Declared before Web, so the bytes are still there when the reader over them is destroyed.
    platform::MemoryStream WebBytes;
    std::unique_ptr<store::WebReader> Web;
    QTemporaryDir Dir;
    // Uses Dir while the members are being initialised, so it has to stay below it.
    std::string Out = (Dir.path() + "/all.pdf").toStdString();

    // WebBytes is not emptied here, so each test builds its web once.
    void build(const std::vector<Page>& Pages) {
        store::TCompress Compressor;
        store::WebWriter Writer(WebBytes, Compressor);
        for (const Page& P : Pages) {
            // The title goes to the outline and the heading adds " text", so finding "Ay text" on
            // a page proves that its body was printed there.
            const std::string Html = "<html><head><title>" + P.Title + "</title></head><body><h1>" +
                                     P.Title + " text</h1><p>of " + P.Name + "</p></body></html>";
            platform::MemoryStream Source(std::vector<std::uint8_t>(Html.begin(), Html.end()));
            store::TCompDef Def;
            Def.PrintSequence = P.Sequence;
            Writer.addFile(P.Name, Source, Def);
        }
        // The reader is opened only now, when the writer has finished the web.
        Writer.finish({});
        Web = std::make_unique<store::WebReader>(WebBytes);
    }
    // Progress may be null, for a run nobody watches or cancels.
    std::vector<web::TOutlineItem> printAll(shell::TPrintAllProgress* Progress = nullptr) {
        shell::TPrintDocument Doc;
        const auto Names = web::PrintAllList(Web->directory());
        std::vector<web::TOutlineItem> Outline;
        shell::WritePdf(Out, [&](viewer::TPrintJob& Job) {
            // The assignment hands the same list to WritePdf, for the PDF, and to the caller of
            // printAll.
            return Outline = shell::PrintAll(Names,
                                             shell::DocumentLoader(Doc,
                                                                   [&](const std::string& N) {
                                                                       return shell::LoadWebPage(
                                                                           *Web, N, {}, Doc);
                                                                   }),
                                             Job, Progress);
        });
        return Outline;
    }
};

// A.HTM and B.HTM share number 2, so their names decide and Ay comes first although it was added
// last; 10 sorts after 2 as a number, and PIC.HTM with 0 stays out.
TEST_F(PrintAllRun, PagesInSequenceOrderWithTheirOutline) {
    build({{"TEN.HTM", 10, "Ten"},
           {"B.HTM", 2, "Bee"},
           {"PIC.HTM", 0, "Not printed"},
           {"A.HTM", 2, "Ay"}});
    printAll();
    ASSERT_EQ(pdftools::pages(Out), 3);
    EXPECT_NE(pdftools::text(Out, 1).find("Ay text"), std::string::npos);
    EXPECT_NE(pdftools::text(Out, 2).find("Bee text"), std::string::npos);
    EXPECT_NE(pdftools::text(Out, 3).find("Ten text"), std::string::npos);
    EXPECT_EQ(web::ReadPdfOutline(Out),
              (std::vector<web::TOutlineItem>{{"Ay", 0}, {"Bee", 1}, {"Ten", 2}}));
}

TEST_F(PrintAllRun, PagesThatCannotBeLoadedAreSkipped) {
    build({{"A.HTM", 1, "Ay"}, {"B.HTM", 2, "Bee"}});
    shell::TPrintDocument Doc;
    web::PageGuard Refuse = [](const store::WebDirectory::Entry& E) {
        return E.name == "A.HTM" ? web::PageAccess{web::PageAccess::Refused, {}}
                                 : web::PageAccess{};
    };
    std::vector<web::TOutlineItem> Outline;
    shell::WritePdf(Out, [&](viewer::TPrintJob& Job) {
        // The names are given by hand, since a list made from the directory could not hold
        // MISSING.HTM.
        return Outline = shell::PrintAll({"A.HTM", "MISSING.HTM", "B.HTM"},
                                         shell::DocumentLoader(Doc,
                                                               [&](const std::string& N) {
                                                                   return shell::LoadWebPage(
                                                                       *Web, N, Refuse, Doc);
                                                               }),
                                         Job);
    });
    // A skipped page uses up no page number: Bee, third in the list, starts on page 0.
    EXPECT_EQ(Outline, (std::vector<web::TOutlineItem>{{"Bee", 0}}));
    EXPECT_EQ(pdftools::pages(Out), 1);
}

// Cancel pressed while the second page prints.
class CancelAtSecond : public shell::TPrintAllProgress {
public:
    std::vector<std::string> Topics;
    // Turns true as soon as the second topic has been shown, before that page is finished.
    bool Cancelled() override { return Topics.size() >= 2; }
    void ShowTopic(const std::string& T) override { Topics.push_back(T); }
};

TEST_F(PrintAllRun, CancelDuringTheSecondOfFivePages) {
    build({{"1.HTM", 1, "One"},
           {"2.HTM", 2, "Two"},
           {"3.HTM", 3, "Three"},
           {"4.HTM", 4, "Four"},
           {"5.HTM", 5, "Five"}});
    CancelAtSecond Progress;
    printAll(&Progress);
    // Cancelling takes effect between pages: the second is still printed in full, and the third is
    // not even announced.
    EXPECT_EQ(Progress.Topics, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(pdftools::pages(Out), 2);
    EXPECT_NE(pdftools::text(Out, 2).find("Two text"), std::string::npos);
}

TEST_F(PrintAllRun, NoNumberedPagePrintsNothing) {
    build({{"A.HTM", 0, "Ay"}});
    EXPECT_TRUE(printAll().empty());
    EXPECT_TRUE(web::ReadPdfOutline(Out).empty());
}

TEST_F(PrintAllRun, AFailedRunLeavesTheTargetAlone) {
    build({{"A.HTM", 1, "Ay"}});
    {
        QFile F(QString::fromStdString(Out));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("old");
    }
    // The job fails after WritePdf has begun, the moment at which a half-written file could
    // replace the old one.
    EXPECT_THROW(shell::WritePdf(Out,
                                 [](viewer::TPrintJob&) -> std::vector<web::TOutlineItem> {
                                     throw platform::Exception("broken");
                                 }),
                 platform::Exception);
    QFile F(QString::fromStdString(Out));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), "old");
    // Hidden files are counted too, so a temporary file left behind by the failed run would show.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The callback succeeds here; the missing folder alone has to make WritePdf throw.
    EXPECT_THROW(
        shell::WritePdf((Dir.path() + "/no/folder.pdf").toStdString(),
                        [](viewer::TPrintJob&) { return std::vector<web::TOutlineItem>{}; }),
        platform::Exception);
}

// A PDF is made as the user's other files are: a new one by the umask, an
// existing one keeps its mode.
TEST_F(PrintAllRun, ThePdfsModeFollowsTheUmaskOrTheFileReplaced) {
    build({{"A.HTM", 1, "Ay"}});
    namespace fs = std::filesystem;
    // A new file gets 0666 less the umask: 027 leaves 0640. In the last case 077 would give 0600,
    // but the file replaced had 0604 and that is kept.
    const struct {
        mode_t Umask;
        int Existing; // -1: none
        unsigned Mode;
    } Cases[] = {{022, -1, 0644}, {077, -1, 0600}, {027, -1, 0640}, {077, 0604, 0604}};
    for (const auto& C : Cases) {
        // Otherwise the PDF of the case before would count as an existing file and pass on its
        // mode.
        fs::remove(Out);
        if (C.Existing >= 0) {
            QFile F(QString::fromStdString(Out));
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            F.close();
            fs::permissions(Out, static_cast<fs::perms>(C.Existing));
        }
        // The umask belongs to the whole process, so it is changed just for the printing and put
        // back before the checks.
        const mode_t Old = ::umask(C.Umask);
        printAll();
        ::umask(Old);
        EXPECT_EQ(static_cast<unsigned>(fs::status(Out).permissions()), C.Mode)
            << "umask " << std::oct << C.Umask;
    }
}

} // namespace
