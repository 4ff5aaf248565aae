/*
 * Runs the print command inside the test, against a program file with a small web packed behind
 * its first bytes. The fixture writes that file anew with the rights a test asks for, and the
 * command's status, the PDF's text and its outline are then checked. Besides the rights it covers
 * files printed from disk by a program without a web, arguments that are no print command, and the
 * font size chosen from a web's flags.
 */
#include "shell/PrintCommand.h"
#include "web/PdfOutline.h"

#include "tests/PdfTools.h"

#include "store/WebWriter.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using store::WebFlags::PrintAllEnabled;
using store::WebFlags::PrintEnabled;

class PrintCommand : public ::testing::Test {
protected:
    // Has to stay above Exe and Out, whose initial values call path(), which reads it.
    QTemporaryDir Dir;
    std::string Exe = path("web.bin");
    std::string Out = path("out.pdf");

    std::string path(const char* Name) const { return (Dir.path() + "/" + Name).toStdString(); }
    // A program file with a web of three pages appended, two in the sequence.
    void pack(std::uint16_t Flags) {
        platform::FileStream File(Exe, platform::FileStream::Mode::Create);
        // The web has to be found behind other bytes: with the closing zero that sizeof counts, it
        // starts at offset 21.
        const char Stub[] = "not really a program";
        File.write({reinterpret_cast<const std::uint8_t*>(Stub), sizeof Stub});
        store::TCompress Compressor;
        store::WebWriter Writer(File, Compressor);
        auto add = [&](const std::string& Name, const std::string& Title, int Sequence,
                       const std::string& Dll = {}) {
            const std::string Html = "<title>" + Title + "</title><p>" + Title + " body</p>";
            platform::MemoryStream Page(std::vector<std::uint8_t>(Html.begin(), Html.end()));
            store::TCompDef Def;
            Def.PrintSequence = Sequence;
            Def.SecurityDLL = Dll;
            Writer.addFile(Name, Page, Def);
        };
        add("INDEX.HTM", "Start", 1);
        add("PRICES.HTM", "Prices", 2);
        // SECRET.HTM has a number but also names a security DLL, so it is refused and Print All
        // gives two pages; NOTES.HTM with 0 is not in the sequence at all.
        add("SECRET.HTM", "Secret", 3, "GUARD");
        add("NOTES.HTM", "Notes", 0);
        store::WebOptions Options;
        Options.StartPage = "INDEX.HTM";
        Options.WebFlags = Flags;
        Writer.finish(Options);
    }
    int run(const std::vector<std::string>& Args) {
        // -1 stands for arguments the command did not take as its own, which keeps them apart from
        // success, 0, and refusal, 1.
        return shell::RunPrintCommand(Args, Exe).value_or(-1);
    }
};

TEST_F(PrintCommand, PrintAllWritesTheSequenceWithItsOutline) {
    pack(PrintEnabled | PrintAllEnabled);
    ASSERT_EQ(run({"--print-all", Out}), 0);
    EXPECT_EQ(pdftools::pages(Out), 2);
    EXPECT_NE(pdftools::text(Out, 2).find("Prices body"), std::string::npos);
    EXPECT_EQ(web::ReadPdfOutline(Out),
              (std::vector<web::TOutlineItem>{{"Start", 0}, {"Prices", 1}}));
}

TEST_F(PrintCommand, TheWebsRightsDecide) {
    struct Case {
        std::uint16_t Flags;
        std::vector<std::string> Args;
        int Status;
    };
    // Print All needs both flags, as either one alone is refused. Names are found whatever their
    // case: index.htm opens INDEX.HTM. A missing page, a guarded page and a --print without
    // arguments all end with 1.
    const Case Cases[] = {
        {PrintEnabled, {"--print-all", Out}, 1},
        {PrintAllEnabled, {"--print-all", Out}, 1},
        {0, {"--print", "index.htm", Out}, 1},
        {PrintEnabled, {"--print", "index.htm", Out}, 0},
        {PrintEnabled, {"--print", "missing.htm", Out}, 1},
        {PrintEnabled, {"--print", "secret.htm", Out}, 1},
        {PrintEnabled, {"--print"}, 1},
    };
    for (const Case& C : Cases) {
        // Clears the PDF of an earlier case, so that the file's existence speaks for this run
        // alone.
        QFile::remove(QString::fromStdString(Out));
        pack(C.Flags);
        EXPECT_EQ(run(C.Args), C.Status) << C.Args[0] << " flags " << C.Flags;
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(Out)), C.Status == 0) << C.Flags;
    }
    pack(PrintEnabled);
    // Empty means that the arguments are no print command; even a status of 0 would fail here.
    EXPECT_FALSE(shell::RunPrintCommand({"--width", "3"}, Exe));
}

TEST_F(PrintCommand, OnePageOfTheWebOrAFileOnDisk) {
    pack(PrintEnabled);
    ASSERT_EQ(run({"--print", "prices.htm", Out}), 0);
    EXPECT_EQ(pdftools::pages(Out), 1);
    EXPECT_NE(pdftools::text(Out, 1).find("Prices body"), std::string::npos);

    // Without a web the program prints files, but has no print-all.
    Exe = path("plain.bin");
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // command reads it.
    std::ofstream(Exe) << "a program without a web";
    const std::string Page = path("page.htm");
    std::ofstream(Page) << "<title>Disk</title><h1>From the disk</h1>";
    // The same --print that took prices.htm out of the web now takes a path on disk, and the
    // page's title still becomes its outline entry.
    ASSERT_EQ(run({"--print", Page, Out}), 0);
    EXPECT_NE(pdftools::text(Out, 1).find("From the disk"), std::string::npos);
    EXPECT_EQ(web::ReadPdfOutline(Out), (std::vector<web::TOutlineItem>{{"Disk", 0}}));
    EXPECT_EQ(run({"--print-all", Out}), 1);
    EXPECT_EQ(run({"--print", path("none.htm"), Out}), 1);
}

// With several size flags set the larger size counts, so small with smallest gives 8 and not 7;
// flags that are not about size change nothing, and with none set the size is 10.
TEST(WebFontSize, TheLargestFlagWins) {
    using namespace store::WebFlags;
    EXPECT_EQ(shell::WebFontSize(0), 10);
    EXPECT_EQ(shell::WebFontSize(FontSmallest), 7);
    EXPECT_EQ(shell::WebFontSize(FontSmall | FontSmallest), 8);
    EXPECT_EQ(shell::WebFontSize(FontLarge | PrintEnabled), 13);
    EXPECT_EQ(shell::WebFontSize(FontLargest | FontMedium), 15);
}

} // namespace
