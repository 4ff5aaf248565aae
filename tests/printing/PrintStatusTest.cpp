/*
 * Tests the print status dialog alone, then the run that prints a list of named pages into one PDF
 * while that dialog shows. The run gets a page by name from a callback, prints it, and asks the
 * dialog between pages whether the reader cancelled. That question also handles waiting events, so
 * a test can queue a click beforehand and have it arrive at a known point. The fixture points the
 * shared printer at a PDF in a temporary folder before each test.
 */
#include "shell/PrintStatus.h"
#include "shell/PrintCommands.h"
#include "shell/PrintDocument.h"
#include "web/PdfOutline.h"

#include "tests/PdfTools.h"

#include "platform/Exception.h"
#include "viewer/Printing.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(PrintStatus, LooksAsTheFormSays) {
    shell::TfPrintStatus Status;
    EXPECT_EQ(Status.windowTitle(), "Quillpost Print Status");
    EXPECT_EQ(Status.size(), QSize(512, 126));
    const auto* Group = Status.findChild<QGroupBox*>();
    ASSERT_TRUE(Group);
    EXPECT_EQ(Group->title(), " Printing Topic ");
    EXPECT_EQ(Group->geometry(), QRect(12, 20, 489, 49));
    EXPECT_EQ(Status.TopicName->parentWidget(), Group);
    EXPECT_EQ(Status.TopicName->width(), 469);
    EXPECT_TRUE(Status.TopicName->font().bold());
    EXPECT_EQ(Status.Button1->text(), "Cancel");
    EXPECT_EQ(Status.Button1->geometry(), QRect(412, 80, 89, 33));
    EXPECT_FALSE(Status.isModal());
}

TEST(PrintStatus, CancelIsReadBetweenPages) {
    shell::TfPrintStatus Status;
    Status.Start();
    EXPECT_TRUE(Status.isVisible());
    Status.ShowTopic("Prices € list"); // titles are UTF-8
    EXPECT_EQ(Status.TopicName->text(), QString::fromUtf8("Prices \xE2\x82\xAC list"));
    EXPECT_FALSE(Status.Cancelled());
    // The click waits in the queue until the run asks between pages.
    QMetaObject::invokeMethod(Status.Button1, &QPushButton::click, Qt::QueuedConnection);
    EXPECT_TRUE(Status.Cancelled());
    EXPECT_FALSE(Status.isVisible());
    // Start() clears the cancel flag and the topic, so one dialog can serve several runs.
    Status.Start();
    EXPECT_FALSE(Status.Cancelled());
    EXPECT_TRUE(Status.TopicName->text().isEmpty());
}

} // namespace

namespace {

class PrintAllWindow : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::string Pdf = (Dir.path() + "/all.pdf").toStdString();
    QWidget Window;
    // A child of Window but not on the heap. Declared after it, Status is destroyed first and
    // detaches itself; the other way round, Window would delete it as a child.
    shell::TfPrintStatus Status{&Window};
    shell::TPrintDocument Doc;
    std::vector<std::string> Loaded;

    // Set anew for each test because the printer is shared and one test leaves it pointing into a
    // folder that does not exist.
    void SetUp() override {
        viewer::Printer().setOutputFormat(QPrinter::PdfFormat);
        viewer::Printer().setOutputFileName(QString::fromStdString(Pdf));
    }
    // The pointer returned leads into the one Doc that the next load() refills, so a page has to
    // be printed before the next is asked for.
    std::optional<shell::TLoadedPage> load(const std::string& Name) {
        Loaded.push_back(Name);
        Doc.LoadLines({"<title>" + Name + "</title><p>Body of " + Name + "</p>"});
        return shell::TLoadedPage{&Doc.Document(), Doc.PageTitle()};
    }
};

TEST_F(PrintAllWindow, CancelDuringTheSecondOfFivePages) {
    shell::PrintAllPages(
        {"one", "two", "three", "four", "five"},
        [&](const std::string& Name) -> std::optional<shell::TLoadedPage> {
            if (Name == "two") // the reader clicks while the second page goes out
                QMetaObject::invokeMethod(Status.Button1, &QPushButton::click,
                                          Qt::QueuedConnection);
            EXPECT_TRUE(Status.isVisible());
            EXPECT_EQ(Window.cursor().shape(), Qt::WaitCursor);
            return load(Name);
        },
        Status, &Window);
    // "two" was being loaded when the click was queued, so it is still printed; "three" is not
    // asked for.
    EXPECT_EQ(Loaded, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(pdftools::pages(Pdf), 2);
    EXPECT_NE(pdftools::text(Pdf, 2).find("Body of two"), std::string::npos);
    // Outline entries count pages from 0, pdftools::text from 1: "two" is page 1 here and sheet 2
    // above.
    EXPECT_EQ(web::ReadPdfOutline(Pdf), (std::vector<web::TOutlineItem>{{"one", 0}, {"two", 1}}));
    EXPECT_FALSE(Status.isVisible());
    EXPECT_EQ(Window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PrintAllWindow, PrintAllChosenAgainWhileItRunsDoesNothing) {
    shell::TfPrintStatus Other;
    int Nested = 0;
    shell::PrintAllPages(
        {"one", "two"},
        [&](const std::string& Name) {
            // Called from inside the outer run's callback, so that run is certainly active. The
            // inner call must return without using its own callback, which would raise Nested and
            // add "three" to Loaded.
            shell::PrintAllPages(
                {"three"}, [&](const std::string& N) { return ++Nested, load(N); }, Other, &Window);
            return load(Name);
        },
        Status, &Window);
    EXPECT_EQ(Nested, 0);
    EXPECT_EQ(Loaded, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(pdftools::pages(Pdf), 2);
    // A second job on the busy printer is refused, not mixed into the first.
    viewer::TPrintJob Job(viewer::Printer());
    // Job is still in scope and holds the printer. That Job could be made at all shows the
    // finished run let go of it.
    EXPECT_THROW(viewer::TPrintJob Second(viewer::Printer()), platform::Exception);
}

TEST_F(PrintAllWindow, NoNumberedPageShowsAndHidesTheDialogOnly) {
    shell::PrintAllPages(
        {}, [&](const std::string& N) { return load(N); }, Status, &Window);
    EXPECT_TRUE(Loaded.empty());
    // No file means that no print job was begun for the empty list.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Pdf)));
    EXPECT_FALSE(Status.isVisible());
}

TEST_F(PrintAllWindow, APrinterErrorIsRaisedAfterTheCleanUp) {
    viewer::Printer().setOutputFileName(Dir.path() + "/no/folder/all.pdf");
    // The checks below hold only if the run also hides the dialog and resets the cursor when it
    // ends by an exception.
    EXPECT_THROW(shell::PrintAllPages(
                     {"one"}, [&](const std::string& N) { return load(N); }, Status, &Window),
                 platform::Exception);
    EXPECT_FALSE(Status.isVisible());
    EXPECT_EQ(Window.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
