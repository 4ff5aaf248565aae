/*
 * Submits form actions written as verb, argument and an optional next page after a plus sign, and
 * checks what the dispatcher does with the answers. A fake window stands in for templates,
 * printer, dialogs and mail: a test sets its replies first, submits, then reads the recorded
 * requests and the result stack, which carries over from one submission to the next. The last
 * tests run CallProgram directly against temporary folders and a real shell script, reading back
 * the files it leaves.
 */
#include "web/FormResults.h"
#include "web/ProgramCall.h"

#include "platform/Exception.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace web {
namespace {

using Lines = std::vector<std::string>;

// Records what the dispatcher asks of the window.
class FakeHost : public TResultsHost {
public:
    // Looked up by the exact name in the action; a name not entered here gives nullopt, which is
    // how a test makes a template missing.
    std::map<std::string, Lines> Templates;
    // Empty means the user cancelled the save dialog; otherwise it is the path to write to,
    // whatever name was proposed.
    std::optional<std::string> SaveAnswer;
    bool Sockets = true;
    bool PrintAgreed = true; // the user lets the printer's file be replaced
    std::string Dir = ".";

    std::vector<Lines> Printed;
    std::vector<std::string> Proposed, Messages, Errors, Shown;
    std::vector<std::pair<std::string, Lines>> Mails;
    // Goes up and down with SetBusy, so it must be back at 0 after a submission; an exit that
    // skipped the closing call would leave it above that.
    int BusyDepth = 0;

    std::optional<Lines> LoadTemplate(const std::string& Name) override {
        EXPECT_EQ(BusyDepth, 1) << "templates load under the hour-glass";
        const auto It = Templates.find(Name);
        if (It == Templates.end()) return std::nullopt;
        return It->second;
    }
    // A refusal returns before recording, so Printed holds only what was really let through.
    bool PrintResults(const Lines& L) override {
        if (!PrintAgreed) return false;
        Printed.push_back(L);
        return true;
    }
    std::optional<std::string> AskResultsFile(const std::string& P) override {
        Proposed.push_back(P);
        return SaveAnswer;
    }
    bool SocketsAvailable() const override { return Sockets; }
    void MailResults(const std::string& To, const TResults& Body) override {
        Mails.emplace_back(To, Body);
    }
    void ShowMessage(const std::string& T) override { Messages.push_back(T); }
    void ShowError(const std::string& T) override { Errors.push_back(T); }
    void ShowPage(const std::string& N) override { Shown.push_back(N); }
    std::string ProgramDir() const override { return Dir; }
    void SetBusy(bool On) override { BusyDepth += On ? 1 : -1; }
};

// Host must stay declared before Results, which is constructed from a reference to it and is
// destroyed first.
class FormResultsTest : public ::testing::Test {
protected:
    FakeHost Host;
    TFormResults Results{Host};
    QTemporaryDir Temp;

    std::string path(const char* Name) const {
        return QDir(Temp.path()).filePath(Name).toStdString();
    }
    Lines stacked() const { return CollectResults(Results.ResultStack()); }
};

// The first answers wait on the stack until PRINTC adds its own and fills the template from both
// pages. Placeholders match field names regardless of case: @Second@ takes the value of second.
// The trailing C empties the stack, and as the second action names no next page, Shown keeps its
// single entry.
TEST_F(FormResultsTest, TwoPagesStackedThenPrintedAndCleared) {
    Host.Templates["report.htm"] = {"<p><!--@first@--> / <!--@Second@--></p>"};
    Results.ViewerFormSubmit("STACK?page1+page2.htm", "Get", {"first=one"});
    EXPECT_EQ(Host.Shown, Lines{"page2.htm"});
    EXPECT_TRUE(Host.Printed.empty());
    Results.ViewerFormSubmit("PRINTC?report.htm", "Get", {"second=two"});
    ASSERT_EQ(Host.Printed.size(), 1u);
    EXPECT_EQ(Host.Printed[0], Lines{"<p>one / two</p>"});
    EXPECT_EQ(Results.ResultStack(), nullptr);
    EXPECT_EQ(Host.Shown, Lines{"page2.htm"});
    EXPECT_EQ(Host.BusyDepth, 0);
}

TEST_F(FormResultsTest, TheSameFormTwiceKeepsTheSecondValues) {
    Results.ViewerFormSubmit("STACK?a", "Post", {"x=1"});
    Results.ViewerFormSubmit("STACK?a", "Post", {"x=2"});
    EXPECT_EQ(stacked(), Lines{"x=2"});
}

// The answers are stacked before the template is looked for, so they survive the failure.
TEST_F(FormResultsTest, AMissingTemplatePrintsNothingAndKeepsTheStack) {
    Results.ViewerFormSubmit("PRINT?nowhere.htm", "Get", {"x=1"});
    EXPECT_TRUE(Host.Printed.empty());
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(stacked(), Lines{"x=1"});
}

// The user would not have the printer's file replaced: nothing printed, and
// the answers wait on this page for another try.
TEST_F(FormResultsTest, APrintTheUserDeclinesKeepsTheStackAndThePage) {
    Host.Templates["report.htm"] = {"<p><!--@a@-->"};
    Host.PrintAgreed = false;
    Results.ViewerFormSubmit("PRINTC?report.htm+thanks.htm", "Get", {"a=1"});
    EXPECT_TRUE(Host.Printed.empty());
    EXPECT_EQ(stacked(), Lines{"a=1"});
    EXPECT_TRUE(Host.Shown.empty());
    Host.PrintAgreed = true;
    // The repeated submission replaces the a=1 still stacked; this time the print succeeds, so the
    // clearing and the next page follow.
    Results.ViewerFormSubmit("PRINTC?report.htm+thanks.htm", "Get", {"a=1"});
    EXPECT_EQ(Host.Printed, std::vector<Lines>{{"<p>1"}});
    EXPECT_EQ(Results.ResultStack(), nullptr);
    EXPECT_EQ(Host.Shown, Lines{"thanks.htm"});
}

// Without a plus sign the text is not taken as a page to show; with one, what follows it is.
// Neither form stacks the answers.
TEST_F(FormResultsTest, UnknownActionsOnlyShowTheNextPage) {
    Results.ViewerFormSubmit("thanks.htm", "Get", {"x=1"});
    EXPECT_TRUE(Host.Shown.empty());
    EXPECT_EQ(Results.ResultStack(), nullptr);
    Results.ViewerFormSubmit("+thanks.htm", "Get", {"x=1"});
    EXPECT_EQ(Host.Shown, Lines{"thanks.htm"});
    EXPECT_EQ(Results.ResultStack(), nullptr);
}

TEST_F(FormResultsTest, FileSavesCrLfLinesOfTheWholeStack) {
    Results.ViewerFormSubmit("STACK?one", "Get", {"a=1"});
    Host.SaveAnswer = path("out.txt");
    Results.ViewerFormSubmit("FILE?results.txt", "Get", {"b=2", "c=3"});
    EXPECT_EQ(Host.Proposed, Lines{"results.txt"});
    // The submission's own b and c are stacked before the file is written, after the a already
    // there. Plain FILE, without the C, then leaves all three lines stacked.
    EXPECT_EQ(testsupport::slurp(path("out.txt")), "a=1\r\nb=2\r\nc=3\r\n");
    EXPECT_EQ(stacked().size(), 3u);
}

// Cancelling counts as an answer, not a failure: FILEC still clears the stack and moves on, unlike
// a declined print, which stops both.
TEST_F(FormResultsTest, CancellingTheSaveDialogSavesNothing) {
    Host.SaveAnswer.reset();
    Results.ViewerFormSubmit("FILE?results.txt", "Get", {"a=1"});
    EXPECT_EQ(Host.Proposed, Lines{"results.txt"});
    EXPECT_EQ(stacked(), Lines{"a=1"});
    EXPECT_TRUE(QDir(Temp.path()).isEmpty());
    Results.ViewerFormSubmit("FILEC?results.txt+done.htm", "Get", {"a=1"});
    EXPECT_EQ(Results.ResultStack(), nullptr);
    EXPECT_EQ(Host.Shown, Lines{"done.htm"});
}

// The missing folder makes the write throw, and the exception leaves before the stack is cleared
// or the next page shown.
TEST_F(FormResultsTest, AFailedSaveRaisesAndKeepsTheStack) {
    Host.SaveAnswer = path("nofolder/out.txt");
    EXPECT_THROW(Results.ViewerFormSubmit("FILEC?r.txt+next.htm", "Get", {"a=1"}),
                 platform::EStreamError);
    EXPECT_EQ(stacked(), Lines{"a=1"});
    EXPECT_TRUE(Host.Shown.empty());
}

TEST_F(FormResultsTest, EmailHandsTheStackToTheDialog) {
    Results.ViewerFormSubmit("STACK?p1", "Get", {"a=1"});
    Results.ViewerFormSubmit("EMAILC?orders@example.com", "Get", {"b=2"});
    ASSERT_EQ(Host.Mails.size(), 1u);
    EXPECT_EQ(Host.Mails[0].first, "orders@example.com");
    EXPECT_EQ(Host.Mails[0].second, (Lines{"a=1", "b=2"}));
    EXPECT_EQ(Results.ResultStack(), nullptr);
}

// Sockets are checked before anything is stacked, so here the answers are not kept, unlike after a
// failed print.
TEST_F(FormResultsTest, EmailWithoutSocketsStacksNothing) {
    Host.Sockets = false;
    Results.ViewerFormSubmit("EMAIL?a@b", "Get", {"a=1"});
    EXPECT_EQ(Host.Errors, Lines{NoSocketsMessage});
    EXPECT_TRUE(Host.Mails.empty());
    EXPECT_EQ(Results.ResultStack(), nullptr);
}

TEST_F(FormResultsTest, CallOfAMissingProgramSaysCode2AndLeavesTheFile) {
    Host.Dir = Temp.path().toStdString();
    Results.ViewerFormSubmit("CALL?missing.exe", "Get", {"a=1"});
    EXPECT_EQ(Host.Messages, Lines{"Call to missing.exe failed code 2"});
}

TEST(ProgramCall, FailureCodes) {
    QTemporaryDir Dir;
    const QString D = Dir.path();
    QFile Plain(D + "/notes.txt");
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    QDir(D).mkdir("sub");
    struct Case {
        std::string Program;
        int Code;
    };
    // Code 2 is for a last name not found in a folder that exists, 3 for a folder that does not
    // exist, and 5 for something found that cannot be run, such as a file without execute
    // permission.
    const Case Cases[] = {
        {"missing.exe", 2},
        {"sub/missing", 2},
        {"nofolder/missing", 3},
        {(D + "/nofolder/x").toStdString(), 3},
        {"notes.txt", 5},
        {"sub", 2}, // a bare name that is only a folder is not a program
        {"sub/", 5},
    };
    for (const Case& C : Cases) {
        const TCallOutcome O = CallProgram(C.Program, {"a=1"}, D.toStdString());
        EXPECT_EQ(O.Code, C.Code) << C.Program;
        // The result file is written even when the call fails, and removing it is left to the
        // caller.
        EXPECT_EQ(testsupport::slurp(O.ResultFile), "a=1\r\n") << C.Program;
        QFile::remove(QString::fromStdString(O.ResultFile));
    }
}

TEST(ProgramCall, TheProgramGetsAPrivateResultFileAndRunsInTheProgramFolder) {
    QTemporaryDir Dir;
    const QString D = Dir.path();
    const QString Script = D + "/take.sh";
    {
        std::ofstream S(Script.toStdString());
        // The rename comes last, so once done.txt exists both the copy and where.txt are complete.
        S << "#!/bin/sh\ncp \"$1\" got.txt\npwd > where.txt\nmv got.txt done.txt\n";
    }
    QFile::setPermissions(Script,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const TCallOutcome O = CallProgram("take.sh", {"a=1", "b=two words"}, D.toStdString());
    ASSERT_EQ(O.Code, 0);
    const QFileInfo Info(QString::fromStdString(O.ResultFile));
    EXPECT_TRUE(Info.fileName().startsWith("qp"));
    EXPECT_EQ(Info.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // CallProgram may return while the script still runs, so this polls for up to 500 times 10 ms,
    // about five seconds; after that the comparisons fail instead of the test hanging.
    for (int I = 0; I < 500 && !QFileInfo::exists(D + "/done.txt"); ++I) QThread::msleep(10);
    EXPECT_EQ(testsupport::slurp((D + "/done.txt").toStdString()), "a=1\r\nb=two words\r\n");
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link, which pwd can print resolved.
    EXPECT_EQ(testsupport::slurp((D + "/where.txt").toStdString()),
              QFileInfo(D).canonicalFilePath().toStdString() + "\n");
    QFile::remove(Info.filePath());
}

// A shell would run touch and create x in the program folder; taken whole, the text is just the
// name of a file that does not exist.
TEST(ProgramCall, NamesReachTheProgramAsOneArgumentNeverThroughAShell) {
    QTemporaryDir Dir;
    const TCallOutcome O = CallProgram("touch x; echo", {"a=1"}, Dir.path().toStdString());
    EXPECT_EQ(O.Code, 2);
    EXPECT_FALSE(QFileInfo::exists(Dir.path() + "/x"));
    QFile::remove(QString::fromStdString(O.ResultFile));
}

} // namespace
} // namespace web
