// The transmission dialog, offscreen, against the loopback servers.

#include "mail/Email.h"

#include "ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace mail;
namespace fs = std::filesystem;

namespace {

// Gives each test a dialog that is ready to send except for ServerAddr, which the test sets once
// its server runs. The three hooks append to lists, so a test can compare the exact messages and
// their order after exec() returns.
class Dialog : public testing::Test {
protected:
    Dialog() {
        dialog_.SenderAddress = "forms@example.org";
        dialog_.MailRecipient = "orders@example.com";
        // The subject takes the part after the last separator, here ORDER.HTM.
        dialog_.MailSource = "C:\\WEB\\ORDER.HTM";
        // Each entry becomes one line of the message, ended by CR LF.
        dialog_.MailBody = {"Name=Ann", "Total=3"};
        dialog_.ShowError = [this](const QString& m) { errors_ << m; };
        dialog_.ShowInformation = [this](const QString& m) { informed_ << m; };
        dialog_.OnStatusLine = [this](const QString& t) { lines_ << t; };
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Holds the messages and logs the servers write. It is declared before the dialog and so is
    // destroyed after it.
    testsupport::TempDir dir_{"qp-email"};
    TfEmail dialog_;
    QStringList errors_, informed_, lines_;
};

TEST_F(Dialog, Form) {
    EXPECT_EQ(dialog_.windowTitle(), "Quillpost Attempting Data Transmission");
    EXPECT_EQ(dialog_.size(), QSize(589, 155));
    EXPECT_EQ(dialog_.Label1->text(), "Note you must have an active Winsock connection to the "
                                      "Internet for the data to be transmitted.");
    EXPECT_TRUE(dialog_.StatusLine->font().bold());
    EXPECT_EQ(dialog_.Button1->text(), "Cancel");
    EXPECT_EQ(dialog_.Smtp1.TimeOut, 30);
    EXPECT_EQ(dialog_.Smtp1.DefaultPort, 25);
    // Both kinds of slash end the directory part, a bare name is used whole, and the case of the
    // letters is kept.
    EXPECT_EQ(TfEmail::SubjectFor("C:\\WEB\\ORDER.HTM"), "ORDER.HTM from Quillpost");
    EXPECT_EQ(TfEmail::SubjectFor("web/order.htm"), "order.htm from Quillpost");
    EXPECT_EQ(TfEmail::SubjectFor("ORDER.HTM"), "ORDER.HTM from Quillpost");
}

TEST_F(Dialog, SendsOnShowingAndShowsThePhases) {
    // The server has to listen before exec(), because the dialog starts sending as soon as it is
    // shown. It stores the messages in the directory as 1.eml, 2.eml and so on.
    mailtest::ServerProcess server("smtp_server.py", {"--dir", dir_.path().string()});
    dialog_.ServerAddr = server.address();
    QString grab = qEnvironmentVariable("QP_GRAB_EMAIL_DIALOG");
    if (!grab.isEmpty()) {
        // Replaces the fixture's hook, so it must go on filling lines_, which is compared below.
        // The picture is taken in the middle of the transmission, while the dialog is still
        // visible.
        dialog_.OnStatusLine = [&](const QString& t) {
            lines_ << t;
            if (t == "  Sending message body") dialog_.grab().save(grab);
        };
    }
    EXPECT_EQ(dialog_.exec(), QDialog::Accepted);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(errors_, QStringList());
    EXPECT_EQ(informed_, QStringList{"Transmission complete"});
    QStringList expected = {"Attempting to establish connection with " +
                                QString::fromStdString(server.address()),
                            "  Logging In",
                            "  Sending commands",
                            "  Sending headers",
                            "  Sending message body",
                            "  Logging Out",
                            "  ",
                            ""};
    EXPECT_EQ(lines_, expected);
    // Date and message id differ from run to run. If they can't be taken out, the whole message is
    // used, so that a failure below still prints it.
    const std::string m = mailtest::withoutDateAndMessageId(mailtest::slurp(path("1.eml")))
                              .value_or(mailtest::slurp(path("1.eml")));
    EXPECT_TRUE(m.starts_with("From:     Quillpost<forms@example.org>\r\n"
                              "To:       <orders@example.com>\r\n"
                              "Subject:  ORDER.HTM from Quillpost\r\n"))
        << m;
    EXPECT_TRUE(m.ends_with("\r\n\r\nName=Ann\r\nTotal=3\r\n"));
}

// Beyond ASCII, or in lines longer than SMTP allows, the body goes
// quoted-printable under the charset it is in.
TEST_F(Dialog, Utf8BodyTravelsQuotedPrintable) {
    mailtest::ServerProcess server("smtp_server.py", {"--dir", dir_.path().string()});
    dialog_.ServerAddr = server.address();
    // The literal is split because a hex escape takes in all the hex digits that follow, and the
    // next letter, e, is one. The two bytes are valid UTF-8, so the charset is utf-8 and they
    // travel as =C3=A9; the equals sign itself becomes =3D.
    dialog_.MailBody = {"Name=Ren\xc3\xa9"
                        "e"};
    EXPECT_EQ(dialog_.exec(), QDialog::Accepted) << dialog_.LastError().toStdString();
    EXPECT_TRUE(mailtest::slurp(path("1.eml"))
                    .ends_with("Content-Type: text/plain; charset=\"utf-8\"\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                               "Name=3DRen=C3=A9e\r\n"))
        << mailtest::slurp(path("1.eml"));

    // A lone E9 byte followed by a letter is not valid UTF-8, so the same name goes out as
    // iso-8859-1. The dialog is reused, and the server numbers this message 2.
    dialog_.MailBody = {"Name=Ren\xe9"
                        "e"};
    EXPECT_EQ(dialog_.exec(), QDialog::Accepted) << dialog_.LastError().toStdString();
    EXPECT_TRUE(mailtest::slurp(path("2.eml"))
                    .ends_with("charset=\"iso-8859-1\"\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                               "Name=3DRen=E9e\r\n"));

    // Plain ASCII, but one line of 3008 characters, far over the 998 that SMTP allows.
    // Quoted-printable folds it with soft line breaks, so the message is decoded before comparing,
    // which also proves that no character is lost in the folding.
    std::string comment(3000, 'c');
    dialog_.MailBody = {"Comment=" + comment};
    EXPECT_EQ(dialog_.exec(), QDialog::Accepted) << dialog_.LastError().toStdString();
    fs::create_directories(path("parts"));
    ASSERT_EQ(mailtest::runPython("decode_message.py", {path("3.eml"), path("parts")}), 0);
    EXPECT_EQ(mailtest::slurp(path("parts/body")), "Comment=" + comment + "\r\n");
}

TEST_F(Dialog, CancelWhileTheServerIsSilentClosesAtOnce) {
    mailtest::ServerProcess server("fault_server.py", {"--log", path("log"), "SILENT"});
    dialog_.ServerAddr = server.address();
    QElapsedTimer clock;
    // exec() blocks, so the click has to come from a timer that fires in its event loop. The clock
    // starts with the click and leaves the 300 ms wait out of the measured time.
    QTimer::singleShot(300, &dialog_, [&] {
        clock.start();
        QTest::mouseClick(dialog_.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(errors_, QStringList{"Operation has been canceled"});
    EXPECT_EQ(dialog_.LastError(), "Operation has been canceled");
    // Looks for the one line instead of comparing the whole list, which also holds the phases
    // reached before the click.
    EXPECT_TRUE(lines_.contains("  Canceled"));
    EXPECT_EQ(lines_.last(), "");
    EXPECT_TRUE(informed_.isEmpty());
}

TEST_F(Dialog, EscapeCancelsToo) {
    mailtest::ServerProcess server("fault_server.py", {"--log", path("log"), "SILENT"});
    dialog_.ServerAddr = server.address();
    // The key goes to the dialog itself, not to the button, and must end in the same error as a
    // click on Cancel.
    QTimer::singleShot(300, &dialog_, [&] { QTest::keyClick(&dialog_, Qt::Key_Escape); });
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
    EXPECT_EQ(errors_, QStringList{"Operation has been canceled"});
}

TEST_F(Dialog, ClosesOnErrorAndShowsIt) {
    struct Case {
        std::string server;
        QString error;
    };
    // Greets, accepts the first command and refuses the next one with 550. It must outlive the
    // loop, which connects to it in the second case.
    mailtest::ServerProcess refusing("fault_server.py",
                                     {"--log", path("log"), "220 hi", "250 hello", "550 Go away"});
    // One failure for each stage: no connection, a refusal by the server during the session, and
    // an address whose port is not a number.
    const Case cases[] = {
        {"127.0.0.1:" + std::to_string(mailtest::closedPort()),
         "Winsock Error No. 10061: Connection refused"},
        {refusing.address(), "550 Go away"},
        {"127.0.0.1:http", "Invalid port in the mail server address: 127.0.0.1:http"},
    };
    for (const Case& c : cases) {
        // The same dialog serves all cases, so the errors of the previous one have to go before
        // the exact comparison.
        errors_.clear();
        dialog_.ServerAddr = c.server;
        EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
        EXPECT_FALSE(dialog_.isVisible());
        EXPECT_EQ(errors_, QStringList{c.error});
        EXPECT_EQ(dialog_.StatusLine->text(), "");
    }
}

} // namespace
