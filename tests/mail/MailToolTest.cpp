// quillpost-mail against the loopback servers, as an author would run it.

#include "ServerProcess.h"
#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Result = testsupport::CommandResult;

// Each test gets its own temporary directory, which holds the body file, the attachments and what
// the server writes, so message numbers start again at 1.eml for each test.
class MailTool : public testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // The body goes to a file that the shell feeds to the tool as standard input. The arguments
    // are pasted into the command line as they are, so a caller quotes paths for the shell itself
    // and can also use shell features such as $(printf ...).
    Result run(const std::string& args, const std::string& body) {
        mailtest::spit(path("body"), body);
        return testsupport::runCommand(std::string("'") + QP_MAIL_TOOL + "' " + args + " <'" +
                                           path("body") + "'",
                                       dir_.path());
    }

    testsupport::TempDir dir_{"qp-mailtool"};
};

TEST_F(MailTool, SendsTheBodyAndTheAttachments) {
    mailtest::ServerProcess server("smtp_server.py", {"--dir", path("")});
    // The length is given because the literal holds a NUL: six letters and four bytes make 10,
    // where the constructor without a length would stop after "GIF89a".
    mailtest::spit(path("logo.gif"), std::string("GIF89a\0\1\2\3", 10));
    // The body mixes CRLF and LF line ends, two ISO 8859-1 bytes and a line with a lone dot, which
    // would end the message early if it were sent as it is.
    Result r = run("--server " + server.address() +
                       " --from 'me@example.org|Me ' --to you@example.net --cc c@example.com"
                       " --bcc b@example.com --subject 'Try' --attach '" +
                       path("logo.gif") + "' --charset iso-8859-1 --transcript '" +
                       path("transcript") + "'",
                   "first\r\nd\xe9j\xe0\n.\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Transmission complete\n");
    EXPECT_EQ(r.err, "");
    // When a line to be removed is missing, the whole message is kept, so the checks below can
    // still print what arrived.
    const std::string m = mailtest::withoutDateAndMessageId(mailtest::slurp(path("1.eml")))
                              .value_or(mailtest::slurp(path("1.eml")));
    EXPECT_TRUE(m.starts_with("From:     Me <me@example.org>\r\nTo:       <you@example.net>\r\n"
                              "CC:       <c@example.com>\r\nSubject:  Try\r\n"))
        << m;
    // E9 and E0 come out as =E9 and =E0, the bare LF has become CRLF, and the lone dot is one dot
    // again on arrival.
    EXPECT_NE(m.find("quoted-printable\r\n\r\nfirst\r\nd=E9j=E0\r\n.\r\n"), std::string::npos) << m;
    // The blind copy is named in the envelope, after the recipient and the copy, while the header
    // check above leaves no room for it between CC and Subject. The HELO name is the sender's
    // domain.
    EXPECT_EQ(mailtest::slurp(path("1.json")),
              "{\"helo\": \"example.org\", \"from\": \"me@example.org\", \"to\": "
              "[\"you@example.net\", \"c@example.com\", \"b@example.com\"]}");
    fs::create_directories(path("parts"));
    ASSERT_EQ(mailtest::runPython("decode_message.py", {path("1.eml"), path("parts")}), 0);
    EXPECT_EQ(mailtest::slurp(path("parts/logo.gif")), std::string("GIF89a\0\1\2\3", 10));
    EXPECT_TRUE(mailtest::slurp(path("transcript")).starts_with("220 "));
}

TEST_F(MailTool, Uuencodes) {
    mailtest::ServerProcess server("smtp_server.py", {"--dir", path("")});
    mailtest::spit(path("Data.BIN"), "abc");
    Result r = run("--server " + server.address() +
                       " --from me@example.org --to you@example.net --uuencode --attach '" +
                       path("Data.BIN") + "'",
                   "");
    ASSERT_EQ(r.status, 0) << r.err;
    // The attachment's name is lower-cased. "#" is the length, 32 + 3 bytes; "abc" splits into the
    // six-bit values 24, 22, 9 and 35, which plus 32 are the characters 86)C.
    EXPECT_TRUE(mailtest::slurp(path("1.eml"))
                    .ends_with("X-Encoding:      UUENCODE\r\n\r\n\r\nbegin 600 data.bin\r\n"
                               "#86)C`\r\n`\r\nend\r\n"))
        << mailtest::slurp(path("1.eml"));
}

TEST_F(MailTool, FailuresGoToStandardErrorWithStatus1) {
    // The four replies answer the connection, HELO, MAIL FROM and RCPT TO, so a session that gets
    // that far is refused at its recipient.
    mailtest::ServerProcess refusing(
        "fault_server.py",
        {"--log", path("log"), "220 hi", "250 hello", "250 from", "550 No such user"});
    mailtest::ServerProcess silent("fault_server.py", {"--log", path("log2"), "SILENT"});
    struct Case {
        std::string args;
        std::string err; // the first line
        // The most the run may take. The silent server is given a timeout of 1 second and a limit
        // of 2.5, which leaves room for starting the tool.
        double seconds;
    };
    // For the subject case the shell runs printf, which turns the escapes into a real CR and LF;
    // the substitution strips line ends only at the end of its output, so the break inside the
    // subject survives.
    const Case cases[] = {
        {"--server 127.0.0.1:" + std::to_string(mailtest::closedPort()) + " --from x@y --to a@b",
         "quillpost-mail: Winsock Error No. 10061: Connection refused", 2},
        {"--server " + refusing.address() + " --from x@y --to a@b",
         "quillpost-mail: 550 No such user", 2},
        {"--server " + silent.address() + " --from x@y --to a@b --timeout 1",
         "quillpost-mail: Operation timed out", 2.5},
        {"--server " + refusing.address() + " --from x@y --to a@b --attach '" + path("missing") +
             "'",
         "quillpost-mail: Cannot open file " + path("missing") + ": No such file or directory", 2},
        {"--server " + refusing.address() +
             " --from x@y --to a@b --subject \"$(printf 'x\\r\\nBcc: c@d')\"",
         "quillpost-mail: A line break in the subject is not allowed: nothing was sent", 2},
        // Found before the connection is tried, which would be refused.
        {"--server 127.0.0.1:" + std::to_string(mailtest::closedPort()) +
             " --from x@y --to a@b --transcript '" + path("none/transcript") + "'",
         "quillpost-mail: Cannot create file beside " + path("none/transcript") +
             ": No such file or directory",
         2},
        {"--from x@y --to a@b", "quillpost-mail: --server is needed", 1},
        {"--server h --to a@b", "quillpost-mail: --from is needed", 1},
        {"--server 127.0.0.1:0 --from x@y --to a@b",
         "quillpost-mail: Invalid port in the mail server address: 127.0.0.1:0", 1},
        {"--server h --from x@y --to a@b --charset utf-16",
         "quillpost-mail: --charset is us-ascii, iso-8859-1 or utf-8", 1},
        {"--server h --from x@y --to a@b --timeout soon",
         "quillpost-mail: --timeout is a number of seconds from 1 to 32767", 1},
    };
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        Result r = run(c.args, "body\n");
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        // Further lines of error output are ignored; without a line break, find gives npos and
        // substr takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.args;
        EXPECT_LE(seconds, c.seconds) << c.args;
    }
    // The subject case ran against this server, so the log shows that its smuggled header line was
    // not sent.
    EXPECT_EQ(mailtest::slurp(path("log")).find("Bcc"), std::string::npos);

    // A refused message has its transcript written all the same.
    mailtest::ServerProcess refusingAgain(
        "fault_server.py",
        {"--log", path("log3"), "220 hi", "250 hello", "250 from", "550 No such user"});
    Result r = run("--server " + refusingAgain.address() + " --from x@y --to a@b --transcript '" +
                       path("transcript") + "'",
                   "body\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quillpost-mail: 550 No such user\n");
    // The refused command and its reply are the last lines: no QUIT is recorded after them.
    EXPECT_TRUE(mailtest::slurp(path("transcript")).ends_with("RCPT TO:<a@b>\n550 No such user\n"))
        << mailtest::slurp(path("transcript"));
}

} // namespace
