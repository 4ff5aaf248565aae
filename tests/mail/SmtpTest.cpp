// TSMTP and TMailBase against real servers on loopback: aiosmtpd for the
// messages as received, the fault server for every way a session can fail.

#include "mail/Smtp.h"
#include "mail/MailError.h"
#include "platform/Stream.h"

#include "ServerProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <random>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

using namespace mail;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Measured on the steady clock, so a change of the system time cannot upset the limits checked
// below.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Aims a session at a loopback test server, from a@example.org to
// b@example.org.
void aim(TSMTP& smtp, const mailtest::ServerProcess& server, int timeOut) {
    smtp.Server = "127.0.0.1";
    smtp.Port = server.port();
    smtp.TimeOut = timeOut;
    // The part after the @ is also the name given in HELO: the dialogue test below expects "HELO
    // example.org" from this sender.
    smtp.From = "a@example.org";
    smtp.Recipient = "b@example.org";
}

// A session against aiosmtpd, with what it received.
class Received : public testing::Test {
protected:
    Received() : server_("smtp_server.py", {"--dir", dir_.path().string(), "--lifetime", "120"}) {
        smtp_.Server = "127.0.0.1";
        smtp_.Port = server_.port();
        smtp_.TimeOut = 10;
        smtp_.From = "sender@example.org|Sender ";
        smtp_.Recipient = "reader@example.net";
    }
    // Messages are numbered from 1 in the order the server received them, so a second session in
    // the same test is read with n = 2.
    std::string message(int n = 1) const {
        return mailtest::slurp(dir_ / (std::to_string(n) + ".eml"));
    }
    std::string envelope(int n = 1) const {
        return mailtest::slurp(dir_ / (std::to_string(n) + ".json"));
    }
    // Decodes the message with Python's email module into a folder.
    std::string decode(int n = 1) {
        std::string out = dir_ / ("parts" + std::to_string(n));
        fs::create_directories(out);
        // An EXPECT rather than an ASSERT, because a fatal assertion returns without a value and
        // so cannot stand in a function that returns a string.
        EXPECT_EQ(
            mailtest::runPython("decode_message.py", {dir_ / (std::to_string(n) + ".eml"), out}),
            0);
        return out;
    }
    // Gives back the full path, ready to be put in Attachments.
    std::string file(const std::string& name, const std::string& bytes) {
        mailtest::spit(dir_ / name, bytes);
        return dir_ / name;
    }

    // The order of these members matters: the directory must exist before the server is started
    // with its path, and members are destroyed in reverse, so the server has stopped before the
    // directory goes.
    testsupport::TempDir dir_{"qp-mail"};
    mailtest::ServerProcess server_;
    TSMTP smtp_;
};

TEST_F(Received, PlainMessageByteForByte) {
    smtp_.CC = {"first@example.com", "second@example.com|Second "};
    smtp_.BCC = {"hidden@example.com"};
    smtp_.Subject = "ORDER.HTM from Quillpost";
    // The lines that begin with a dot must arrive unchanged, which takes both the client's
    // doubling of the dot and the server's removal of it.
    smtp_.Body = {"Name=Ann", ".", "..twice", ".hidden dot", "", "Total=3"};
    std::vector<int> statuses;
    smtp_.OnStatusChange = [&](TSMTP& s) { statuses.push_back(s.Status()); };
    std::string informed;
    smtp_.OnInform = [&](const std::string& text) { informed = text; };
    RunSession(smtp_);

    const auto m = mailtest::withoutDateAndMessageId(message());
    ASSERT_TRUE(m) << message();
    // The second copy goes on a continuation line, indented by ten spaces to stand under the
    // first. The blind copy appears in no header.
    EXPECT_EQ(*m, "From:     Sender <sender@example.org>\r\n"
                  "To:       <reader@example.net>\r\n"
                  "CC:       <first@example.com>,\r\n"
                  "          Second <second@example.com>\r\n"
                  "Subject:  ORDER.HTM from Quillpost\r\n"
                  "Mime-Version: 1.0\r\n"
                  "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
                  "Content-Transfer-Encoding: 7bit\r\n"
                  "\r\n"
                  "Name=Ann\r\n.\r\n..twice\r\n.hidden dot\r\n\r\nTotal=3\r\n");
    // The recipients come in the order To, CC, BCC, and the names after the bar are left out of
    // the envelope.
    EXPECT_EQ(envelope(), "{\"helo\": \"example.org\", \"from\": \"sender@example.org\", \"to\": "
                          "[\"reader@example.net\", \"first@example.com\", "
                          "\"second@example.com\", \"hidden@example.com\"]}");
    EXPECT_EQ(informed, "Transmission complete");
    // Without attachments ssEncoding and ssSendingAttachments do not occur; compare the list in
    // the attachment test.
    EXPECT_EQ(statuses, (std::vector<int>{ssConnecting, ssLoggingIn, ssSendingCommands,
                                          ssSendingHeaders, ssSendingBody, ssLoggingOut, ssIdle}));

    // The transcript holds commands, header lines and replies. The blind copy does show up here,
    // through its RCPT TO command.
    const TStringList& t = smtp_.Transcript();
    auto has = [&](const std::string& line) {
        return std::find(t.begin(), t.end(), line) != t.end();
    };
    EXPECT_TRUE(has("HELO example.org"));
    EXPECT_TRUE(has("MAIL FROM:<sender@example.org>"));
    EXPECT_TRUE(has("RCPT TO:<hidden@example.com>"));
    EXPECT_TRUE(has("Subject:  ORDER.HTM from Quillpost"));
    EXPECT_FALSE(has("Name=Ann")) << "body lines stay out of the transcript";
    EXPECT_TRUE(has("221 Bye")) << "replies are kept";
}

// Names and subject beyond ASCII travel as encoded words that a mail reader
// (Python's email module here) turns back into the text; the headers
// themselves stay ASCII, in lines of at most 78 characters.
TEST_F(Received, HeadersBeyondAsciiAreEncodedWords) {
    // Too long for one header line, so it has to be split into several encoded words. It mixes
    // characters of one to four UTF-8 bytes, and the decoded subject must equal it exactly: a
    // split inside a character, or a space gained or lost at a fold, would show.
    const std::string longSubject =
        "Bestellung f\u00FCr Z\u00FCrich \u2014 \u00E9t\u00E9 \u00C5ngstr\u00F6m "
        "\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5 \u043C\u0438\u0440 \U0001F600 "
        "und noch viel mehr Text, damit der Betreff mehrere W\u00F6rter braucht";
    struct Case {
        std::string from, to, cc, subject;
        std::string shownFrom, shownSubject;
    };
    const Case cases[] = {
        {"s@example.org|Zo\u00EB \u00C5ngstr\u00F6m", "r@example.net|\u03A1\u03AD\u03BD\u03B1",
         "c@example.com|M\u00FCller ", longSubject, "Zo\u00EB \u00C5ngstr\u00F6m <s@example.org>",
         longSubject},
        // Bytes that are no UTF-8 are the program's ISO 8859-1.
        {"s@example.org|Caf\xE9 ", "r@example.net", "c@example.com", "Men\xFC",
         "Caf\u00E9 <s@example.org>", "Men\u00FC"},
    };
    int n = 0;
    for (const Case& c : cases) {
        smtp_.From = c.from;
        smtp_.Recipient = c.to;
        smtp_.CC = {c.cc};
        smtp_.Subject = c.subject;
        // The same object runs one session after another; the fields set above replace those of
        // the case before.
        RunSession(smtp_);
        const std::string m = message(++n);
        const std::string head = m.substr(0, m.find("\r\n\r\n"));
        // The cast matters where char is signed: a byte such as 0xE9 would be negative there and
        // pass as less than 0x80.
        EXPECT_TRUE(std::all_of(head.begin(), head.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80;
        })) << head;
        // Steps from line to line. The last header line has no CRLF left in head, so find gives
        // npos and min turns it into the length; at then passes the end and the loop stops.
        for (std::size_t at = 0, end; at < head.size(); at = end + 2) {
            end = std::min(head.find("\r\n", at), head.size());
            EXPECT_LE(end - at, 78u) << head.substr(at, end - at);
        }
        const std::string headers = mailtest::slurp(decode(n) + "/headers");
        EXPECT_NE(headers.find("From: " + c.shownFrom + "\n"), std::string::npos) << headers;
        EXPECT_NE(headers.find("Subject: " + c.shownSubject + "\n"), std::string::npos) << headers;
        // In the message the date begins with the weekday, in the script's output with the year,
        // so a match shows that Python could read it.
        EXPECT_NE(headers.find("\nDate: 20"), std::string::npos) << headers;
    }
    // The recipient and copy names of the first case. Decoding it again writes into the folder
    // that is already there, which create_directories accepts.
    EXPECT_NE(
        mailtest::slurp(decode(1) + "/headers")
            .find(
                "To: \u03A1\u03AD\u03BD\u03B1 <r@example.net>\nCC: M\u00FCller <c@example.com>\n"),
        std::string::npos)
        << mailtest::slurp(decode(1) + "/headers");
}

// The byte E9 becomes =E9, and the equals sign, which starts an escape in this encoding, must
// itself become =3D. Decoding gives back the original bytes with a CRLF at the end.
TEST_F(Received, Iso8859BodyIsQuotedPrintable) {
    smtp_.SetCharSet(csISO8859);
    smtp_.Body = {"caf\xe9 = 1"};
    RunSession(smtp_);
    std::string m = message();
    EXPECT_NE(m.find("Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"
                     "Content-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9 =3D 1\r\n"),
              std::string::npos)
        << m;
    EXPECT_EQ(mailtest::slurp(decode() + "/body"), "caf\xe9 = 1\r\n");
}

TEST_F(Received, MimeAttachmentsDecodeToTheFiles) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string binary;
    // The cast keeps the low eight bits, so NUL, CR and LF occur as well. 100000 is 3 * 33333 + 1,
    // which makes the base64 text end in a group with a single byte and padding.
    for (int i = 0; i < 100000; ++i) binary += static_cast<char>(random());
    // Each line tries one thing in quoted-printable: an equals sign, 8-bit bytes, a leading tab,
    // and a line of 200 characters, which is over the 76 the encoding allows and has to be broken
    // softly.
    std::string text = "total=12\r\n\xe9t\xe9\r\n\tindented\r\n" + std::string(200, 'w') + "\r\n";
    // The text goes last: a part followed by another gains an empty line.
    smtp_.Attachments = {file("picture.gif", binary), file("empty.bin", ""),
                         file("notes.txt", text)};
    smtp_.Body = {"see attached"};
    std::vector<int> statuses;
    smtp_.OnStatusChange = [&](TSMTP& s) { statuses.push_back(s.Status()); };
    RunSession(smtp_);

    std::string m = message();
    const std::string b = smtp_.Boundary();
    // The boundary is eight characters from 0 to 8. It differs between sessions, so the expected
    // texts below are built from it.
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b.find_first_not_of("012345678"), std::string::npos);
    // The empty line after "see attached" comes from the line break that belongs to the next
    // boundary. The picture is sent as base64 and marked as an attachment.
    EXPECT_NE(m.find("Mime-Version: 1.0\r\n"
                     "Content-Type: multipart/mixed; boundary=\"" +
                     b +
                     "\"\r\n"
                     "X-Encoding: MIME\r\n\r\n"
                     "This is a multi-part message in MIME format.\r\n\r\n"
                     "--" +
                     b +
                     "\r\n"
                     "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
                     "Content-Transfer-Encoding: 7bit\r\n\r\nsee attached\r\n\r\n"
                     "--" +
                     b +
                     "\r\n"
                     "Content-Type: image/gif; name=\"picture.gif\"\r\n"
                     "Content-Transfer-Encoding: base64\r\n"
                     "Content-Disposition: attachment; filename=\"picture.gif\"\r\n\r\n"),
              std::string::npos)
        << m.substr(0, 800);
    // A .txt file goes as quoted-printable text, with its name in Content-Type and no
    // Content-Disposition line.
    EXPECT_NE(m.find("--" + b +
                     "\r\nContent-Type: text/plain; name=\"notes.txt\"\r\n"
                     "Content-Transfer-Encoding: quoted-printable\r\n\r\ntotal=3D12\r\n"),
              std::string::npos);
    // The last boundary has two hyphens after it as well, which ends the multipart message.
    EXPECT_TRUE(m.ends_with("\r\n\r\n--" + b + "--\r\n"));

    std::string parts = decode();
    EXPECT_EQ(mailtest::slurp(parts + "/body"), "see attached\r\n");
    EXPECT_EQ(mailtest::slurp(parts + "/picture.gif"), binary);
    EXPECT_EQ(mailtest::slurp(parts + "/empty.bin"), "");
    // Quoted-printable lines come back with the message's line ends.
    EXPECT_EQ(mailtest::slurp(parts + "/notes.txt"), text);
    // Attachments are encoded before ssSendingCommands, so a file that cannot be read, or a cancel
    // while encoding, is met before the server has been told of a message.
    EXPECT_EQ(statuses, (std::vector<int>{ssConnecting, ssLoggingIn, ssEncoding, ssSendingCommands,
                                          ssSendingHeaders, ssSendingBody, ssSendingAttachments,
                                          ssLoggingOut, ssIdle}));
}

TEST_F(Received, UuencodedAttachmentsFollowTheBody) {
    smtp_.SetEncoding(etUU);
    // 1000 bytes are 333 groups of three and one byte more, so the last group is padded and the
    // decoder has to cut it to the right length.
    std::string first(1000, 'a'), second = "\x01\x02\x03";
    smtp_.Attachments = {file("First.BIN", first), file("second.dat", second)};
    smtp_.Body = {"two files"};
    RunSession(smtp_);
    std::string m = message();
    // First.BIN is lower-cased in the begin line, and an empty line parts the body from the first
    // file.
    EXPECT_NE(m.find("X-Encoding:      UUENCODE\r\n\r\ntwo files\r\n\r\nbegin 600 first.bin\r\n"),
              std::string::npos)
        << m;
    // In this encoding the files are part of the plain text, so there are no MIME headers.
    EXPECT_EQ(m.find("Mime-Version"), std::string::npos);
    // The bytes 1, 2, 3 give the six-bit values 0, 16, 8 and 3. Zero is written as a backtick
    // instead of a space, the others as themselves plus 32: 0, ( and #.
    EXPECT_NE(m.find("\r\n`\r\nend\r\n\r\n\r\nbegin 600 second.dat\r\n#`0(#`\r\n`\r\nend\r\n"),
              std::string::npos);
    std::string parts = decode();
    EXPECT_EQ(mailtest::slurp(parts + "/first.bin"), first);
    EXPECT_EQ(mailtest::slurp(parts + "/second.dat"), second);
}

TEST_F(Received, FailedAttachmentAsksAndGoesOnOrStops) {
    smtp_.Attachments = {file("kept.txt", "kept\r\n"), dir_ / "missing.gif"};
    std::string asked;
    // Answering true drops the missing file and sends the rest; the message then ends right after
    // the part for kept.txt.
    smtp_.OnConfirm = [&](const std::string& question) {
        asked = question;
        return true;
    };
    RunSession(smtp_);
    EXPECT_EQ(asked, "Error preparing attachment. Proceed anyway?");
    EXPECT_TRUE(message().ends_with("kept\r\n\r\n--" + smtp_.Boundary() + "--\r\n"));
    EXPECT_EQ(mailtest::slurp(decode() + "/kept.txt"), "kept\r\n");

    // Answering false lets the stream error of the missing file out of RunSession. The status
    // still returns to ssIdle, and no second message reaches the server.
    smtp_.OnConfirm = [](const std::string&) { return false; };
    EXPECT_THROW(RunSession(smtp_), platform::EStreamError);
    EXPECT_EQ(smtp_.Status(), ssIdle);
    EXPECT_FALSE(fs::exists(dir_ / "2.eml"));
}

TEST_F(Received, LineBreaksInsideBodyLinesBecomeCrLf) {
    // LF, CR and CRLF inside a body line each start a new line on the wire, and a dot after such a
    // break needs doubling too. Otherwise the server would take the message as finished after
    // "five" and read "six" as a command.
    smtp_.Body = {"one\ntwo", "three\r.four", "five\r\n.\r\nsix"};
    RunSession(smtp_);
    EXPECT_TRUE(message().ends_with("\r\n\r\none\r\ntwo\r\nthree\r\n.four\r\nfive\r\n.\r\nsix\r\n"))
        << message();
}

TEST_F(Received, ProgressOverTheBody) {
    smtp_.Body = {"only"};
    std::vector<int> seen;
    smtp_.OnProgress = [&](TSMTP& s) { seen.push_back(s.Progress()); };
    RunSession(smtp_);
    // A body of one line gives no steps in between, just the two reports of 0.
    EXPECT_EQ(seen, (std::vector<int>{0, 0}));

    seen.clear();
    // With 21 lines each step of ten per cent is reported once, not once for each line, and two
    // reports of 0 follow.
    smtp_.Body.assign(21, "line");
    RunSession(smtp_);
    std::vector<int> expected = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 0};
    EXPECT_EQ(seen, expected);
}

// A sender without a domain gives the machine's name: servers refuse an
// empty HELO.
TEST_F(Received, HeloWithoutASendersDomainNamesThisMachine) {
    // There is no @, so no domain can be taken from the sender. MAIL FROM still gives "forms" as
    // it is.
    smtp_.From = "forms";
    RunSession(smtp_);
    // gethostname may leave a name that was cut short without its terminator; the zeroed last
    // byte, which it is not given, supplies one.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_TRUE(
        envelope().starts_with("{\"helo\": \"" + std::string(host) + "\", \"from\": \"forms\""))
        << envelope();
}

TEST_F(Received, HostNameIsLookedUp) {
    smtp_.Server = "localhost";
    RunSession(smtp_);
    // The address found by the look-up can still be read after the session has ended.
    EXPECT_EQ(smtp_.RemoteAddress(), "127.0.0.1");
    EXPECT_FALSE(message().empty());
}

TEST(ParseServerAddress, HostAndPort) {
    struct Case {
        const char* text;
        const char* host; // nullptr: refused
        int port;
    };
    // Port 0 in the result means that none was given, which is why "h:0" has to be refused. More
    // than one colon makes the whole text a host, as in "::1". The port must be plain digits from
    // 1 to 65535: a lenient number parser would skip the space in "h: 25" and stop at the x in
    // "h:25x".
    const Case cases[] = {{"mail.example.org", "mail.example.org", 0},
                          {"127.0.0.1:2525", "127.0.0.1", 2525},
                          {"h:65535", "h", 65535},
                          {"::1", "::1", 0},
                          {"h:", nullptr, 0},
                          {"h:0", nullptr, 0},
                          {"h:65536", nullptr, 0},
                          {"h:-1", nullptr, 0},
                          {"h: 25", nullptr, 0},
                          {"h:25x", nullptr, 0}};
    for (const Case& c : cases) {
        if (!c.host) {
            EXPECT_THROW(ParseServerAddress(c.text), EMailError) << c.text;
            continue;
        }
        TServerAddress a = ParseServerAddress(c.text);
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
    }
}

TEST(CharSetFor, AsciiInShortLinesStaysSevenBit) {
    // A 7-bit line may hold 998 characters besides its CRLF: 998 still counts as US-ASCII, and 999
    // does not although each character is ASCII.
    EXPECT_EQ(CharSetFor({"a=1", std::string(998, 'x'), ""}), csUSASCII);
    EXPECT_EQ(CharSetFor({"a=1", std::string(999, 'x')}), csUTF8);
    EXPECT_EQ(CharSetFor({"caf\xc3\xa9", "\xe2\x82\xac 5"}), csUTF8);
    EXPECT_EQ(CharSetFor({"a=1", std::string(999, 'x')}), csUTF8);
    // The form controls' 8-bit text, and UTF-8 cut short.
    EXPECT_EQ(CharSetFor({"caf\xc3\xa9", "caf\xe9"}), csISO8859);
    // C3 announces a second byte that does not come, and E2 82 are the first two bytes of the euro
    // sign's E2 82 AC. One such line is enough to make the whole text ISO 8859-1.
    EXPECT_EQ(CharSetFor({"end \xc3"}), csISO8859);
    EXPECT_EQ(CharSetFor({"\xe2\x82"}), csISO8859);
}

// A field holding a line break could add a header or a command, an address
// holding "<" or ">" parameters of MAIL FROM or RCPT TO: the session refuses
// before it sends anything.
TEST(SmtpHeaders, LineBreaksAndAngleBracketsAreRefusedBeforeSending) {
    testsupport::TempDir dir("qp-mail");
    std::string log = dir / "log";
    // The server is given no replies of its own; its log is what counts, since it records what
    // clients send.
    mailtest::ServerProcess server("fault_server.py", {"--log", log});
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*set)(TSMTP&);
    };
    const Case cases[] = {
        {"sender", [](TSMTP& s) { s.From = "a@b\r\nRCPT TO:<x@y>"; }},
        {"sender name", [](TSMTP& s) { s.From = "a@b|Name\nBcc: x@y"; }},
        {"recipient", [](TSMTP& s) { s.Recipient = "c@d\n"; }},
        {"copy",
         [](TSMTP& s) {
             // The first address is good, so the check has to go through the whole list. This
             // break is a lone CR, which counts like LF and CRLF.
             s.CC = {"ok@d", "e@f\rX"};
         }},
        {"blind copy", [](TSMTP& s) { s.BCC = {"e@f\r\n"}; }},
        {"subject", [](TSMTP& s) { s.Subject = "Hi\r\nBcc: victim@example.com"; }},
        {"attachment", [](TSMTP& s) { s.Attachments = {"/tmp/a\nb.txt"}; }},
        {"recipient >", [](TSMTP& s) { s.Recipient = "a@b> NOTIFY=SUCCESS,FAILURE"; }},
        {"sender >", [](TSMTP& s) { s.From = "a@b> SIZE=1|Name"; }},
        {"copy <", [](TSMTP& s) { s.CC = {"<e@f"}; }},
        {"blind copy >",
         [](TSMTP& s) {
             s.BCC = {"ok@d", "e@f>"};
         }},
    };
    for (const Case& c : cases) {
        // A fresh object with valid fields for each case, so the field that set changes is the one
        // reason to refuse.
        TSMTP smtp;
        smtp.Server = "127.0.0.1";
        smtp.Port = server.port();
        smtp.From = "a@b";
        smtp.Recipient = "c@d";
        c.set(smtp);
        try {
            RunSession(smtp);
            ADD_FAILURE() << c.what << ": sent";
        } catch (const EMailError& e) {
            // Just the end of the message is compared, as its beginning names the field concerned.
            EXPECT_TRUE(std::string(e.what()).ends_with("is not allowed: nothing was sent"))
                << c.what << ": " << e.what();
        }
    }
    // Read after the last case, so an empty log speaks for each of the sessions above.
    EXPECT_EQ(mailtest::slurp(log), "");
}

// How a session against a misbehaving server ends.
struct Fault {
    const char* name;
    // What the server does, one step for each turn it has: a reply, whose lines are divided by
    // "|", or a word such as SILENT, SLOW with its seconds, or CLOSE.
    std::vector<std::string> steps;
    // In seconds, as TimeOut takes it.
    int timeOut;
    const char* error; // empty: the session succeeds
    double seconds;    // at most
};

// GoogleTest finds this function by the type of its argument, so it must stay in the namespace of
// Fault. Failures then show the case's name instead of the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class FaultServer : public testing::TestWithParam<Fault> {};

TEST_P(FaultServer, EndsWithTheRightError) {
    const Fault& f = GetParam();
    testsupport::TempDir dir("qp-mail");
    std::vector<std::string> args = {"--log", dir / "log"};
    args.insert(args.end(), f.steps.begin(), f.steps.end());
    mailtest::ServerProcess server("fault_server.py", args);
    TSMTP smtp;
    aim(smtp, server, f.timeOut);
    // 2000 lines of 72 bytes with their line ends make 144,000 bytes, so a server that goes silent
    // or closes after its 354 does so against a body of real size.
    smtp.Body.assign(2000, std::string(70, 'b'));
    bool informed = false;
    smtp.OnInform = [&](const std::string&) { informed = true; };
    auto start = Clock::now();
    std::string error;
    try {
        RunSession(smtp);
    } catch (const platform::Exception& e) {
        // Socket, time-out and protocol errors are all caught through this common base; error
        // stays empty when the session succeeds.
        error = e.what();
    }
    EXPECT_EQ(error, f.error);
    // OnInform must be called exactly when there was no error.
    EXPECT_EQ(informed, error.empty());
    EXPECT_LE(secondsSince(start), f.seconds);
    // The connection has to be closed after a failure as well as after a success.
    EXPECT_FALSE(smtp.Connected());
}

// 300 lines of 254 characters make 76,200, well over what the client accepts. The reply ends in a
// proper last line, so its length is the one thing wrong with it.
const std::string LongReply = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "220-" + std::string(250, 'x') + "|";
    return s + "220 end";
}();

// The steps answer, in order, the connection, HELO, MAIL FROM, RCPT TO, DATA, the end of the data
// and QUIT, and the first cases refuse at each of these in turn. Where the steps run out the
// server goes on with good replies of its own, so MultiLineGreeting needs a single step to
// succeed. A refused QUIT is reported as an error although the message was already queued. The
// last argument names each test after its case, so the names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FaultServer,
    testing::Values(
        Fault{"Greeting421", {"421 Service not available"}, 5, "421 Service not available", 3},
        Fault{"Helo501", {"220 hi", "501 Bad HELO"}, 5, "501 Bad HELO", 3},
        Fault{"Mail550", {"220 hi", "250 hello", "550 No such sender"}, 5, "550 No such sender", 3},
        Fault{"Rcpt450",
              {"220 hi", "250 hello", "250 from", "450 Mailbox busy"},
              5,
              "450 Mailbox busy",
              3},
        Fault{"Data554",
              {"220 hi", "250 hello", "250 from", "250 to", "554 No data"},
              5,
              "554 No data",
              3},
        Fault{"EndOfData552",
              {"220 hi", "250 hello", "250 from", "250 to", "354 go", "552 Too big"},
              5,
              "552 Too big",
              3},
        Fault{"Quit500",
              {"220 hi", "250 hello", "250 from", "250 to", "354 go", "250 queued", "500 No"},
              5,
              "500 No",
              3},
        Fault{"MultiLineGreeting", {"220-first|220-second|220 third"}, 5, "", 3},
        Fault{"BareCodes", {"220", "250", "250", "250", "354", "250", "221"}, 5, "", 3},
        Fault{"MultiLineRefusal", {"220 hi", "250-fine|550 refused"}, 5, "550 refused", 3},
        Fault{"Silent", {"SILENT"}, 1, "Operation timed out", 2.5},
        Fault{"SilentAfterData",
              {"220 hi", "250 hello", "250 from", "250 to", "354 go", "SILENT"},
              2,
              "Operation timed out",
              3.5},
        Fault{"SlowButInTime", {"SLOW 0.5 220 hi", "SLOW 0.5 250 hello"}, 2, "", 4},
        Fault{"TooSlow", {"SLOW 3 220 hi"}, 1, "Operation timed out", 2.5},
        Fault{"ClosesAtGreeting",
              {"CLOSE"},
              5,
              "Winsock Error No. 10054: Connection reset by peer",
              3},
        Fault{"ClosesInData",
              {"220 hi", "250 hello", "250 from", "250 to", "354 go", "CLOSE"},
              5,
              "Winsock Error No. 10054: Connection reset by peer",
              3},
        Fault{"EndlessReply", {LongReply}, 5, "The server's reply is too long", 3}),
    [](const auto& info) { return info.param.name; });

// Every reply of several lines is read to its last line, so each command
// meets the reply the server gave to it; a client that stopped at the first
// line would take the rest for the answer to its next command.
TEST(SmtpReplies, EachCommandMeetsItsOwnReply) {
    testsupport::TempDir dir("qp-mail");
    // Eight replies for eight turns: the connection, HELO, MAIL FROM, two RCPT TO, DATA, the end
    // of the data and QUIT. In a reply a hyphen after the code means that more lines follow, a
    // space that this is the last.
    const std::vector<std::string> replies = {"220-greeting|220-more greeting|220 ready",
                                              "250-hello|250-SIZE 1000|250 HELP",
                                              "250-sender ok|250 sender really",
                                              "250-first ok|250 first really",
                                              "250-copy ok|250 copy really",
                                              "354-go ahead|354 end with a dot",
                                              "250-queued|250 as 12",
                                              "221-bye|221 closing"};
    std::vector<std::string> args = {"--log", dir / "log"};
    args.insert(args.end(), replies.begin(), replies.end());
    mailtest::ServerProcess server("fault_server.py", args);
    TSMTP smtp;
    aim(smtp, server, 5);
    // The copy adds a second RCPT TO, so two commands of the same kind follow each other and a
    // reply out of step would show.
    smtp.CC = {"c@example.org"};
    smtp.Body = {"text"};
    RunSession(smtp);
    // The commands and replies, without the header lines sent after DATA.
    const std::regex spoken("^([0-9]{3}|HELO|MAIL FROM|RCPT TO|DATA|QUIT)");
    std::vector<std::string> dialogue;
    for (const std::string& line : smtp.Transcript())
        if (std::regex_search(line, spoken)) dialogue.push_back(line);
    const std::vector<std::string> expected = {"220-greeting",
                                               "220-more greeting",
                                               "220 ready",
                                               "HELO example.org",
                                               "250-hello",
                                               "250-SIZE 1000",
                                               "250 HELP",
                                               "MAIL FROM:<a@example.org>",
                                               "250-sender ok",
                                               "250 sender really",
                                               "RCPT TO:<b@example.org>",
                                               "250-first ok",
                                               "250 first really",
                                               "RCPT TO:<c@example.org>",
                                               "250-copy ok",
                                               "250 copy really",
                                               "DATA",
                                               "354-go ahead",
                                               "354 end with a dot",
                                               "250-queued",
                                               "250 as 12",
                                               "QUIT",
                                               "221-bye",
                                               "221 closing"};
    EXPECT_EQ(dialogue, expected);
}

// A server that stops reading in the middle of the data: the sends wait for
// room, and time out.
TEST(MailBase, ServerThatStopsReadingTimesOutTheSend) {
    testsupport::TempDir dir("qp-mail");
    mailtest::ServerProcess server("fault_server.py", {"--log", dir / "log", "220 hi", "250 hello",
                                                       "250 from", "250 to", "354 go", "STALL"});
    TSMTP smtp;
    aim(smtp, server, 1);
    // With line ends this is 36 million bytes.
    smtp.Body.assign(500000, std::string(70, 'b')); // more than the sockets' buffers hold
    auto start = Clock::now();
    EXPECT_THROW(RunSession(smtp), ETimedOutError);
    // The limit covers the time to fill the buffers and then the one-second wait for room.
    EXPECT_LE(secondsSince(start), 3.0);
}

TEST_F(Received, CancelWhileEncodingSendsNothing) {
    // 4 MiB, so that encoding takes many steps and can be stopped between them.
    std::string big(4 << 20, 'x');
    smtp_.Attachments = {file("big.bin", big)};
    int canceledAt = -1;
    smtp_.OnProgress = [&](TSMTP& s) {
        // Cancels once, at the first report made while encoding; canceledAt doubles as the mark
        // that it has happened.
        if (s.Status() == ssEncoding && canceledAt < 0) {
            canceledAt = s.Progress();
            s.Cancel();
        }
    };
    std::vector<int> statuses;
    smtp_.OnStatusChange = [&](TSMTP& s) { statuses.push_back(s.Status()); };
    EXPECT_THROW(RunSession(smtp_), ECanceledError);
    // Reports come at each ten per cent, so the first one is 10.
    EXPECT_EQ(canceledAt, 10);
    // A canceled session ends in ssCanceled, unlike a failed one, which goes back to ssIdle.
    EXPECT_EQ(statuses.back(), ssCanceled);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), ssSendingCommands), 0);
    EXPECT_FALSE(fs::exists(dir_ / "1.eml"));
}

TEST_F(Received, AttachmentProgressReachesTheOwner) {
    smtp_.Attachments = {file("big.bin", std::string(1 << 20, 'x'))};
    std::vector<std::pair<int, int>> seen; // status, progress
    smtp_.OnProgress = [&](TSMTP& s) { seen.emplace_back(s.Status(), s.Progress()); };
    RunSession(smtp_);
    auto encoding = std::count_if(seen.begin(), seen.end(), [](auto p) {
        // Leaves out reports that are not whole tens, so the count does not depend on how finely
        // the encoder reports.
        return p.first == ssEncoding && p.second % 10 == 0;
    });
    EXPECT_EQ(encoding, 11); // 10% to 100%, and 100% again as the encoder ends
    // The cast makes this a pair of two ints, the type that seen holds.
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair{int(ssSendingAttachments), 100}),
              seen.end());
}

// The port: the service's, else DefaultPort; never a guess.
TEST(MailBase, ServicePort) {
    // The using declaration makes ServiceName public in this subclass, so the test can set it.
    struct Probe : TSMTP {
        using TSMTP::ServiceName;
    };
    struct Case {
        const char* service;
        std::uint16_t defaultPort;
        const char* error; // nullptr: the port below
        std::uint16_t port;
    };
    // An empty name is an error even with a default port. An unknown name falls back on
    // DefaultPort, here 2525, and fails when that is 0. The known name "smtp" gives 25 without a
    // default.
    const Case cases[] = {
        {"", 25, "Service name is not specified", 0},
        {"qp-no-such-service", 0, "Error getting service port", 0},
        {"qp-no-such-service", 2525, nullptr, 2525},
        {"smtp", 0, nullptr, 25},
    };
    for (const Case& c : cases) {
        Probe smtp;
        smtp.Server = "127.0.0.1";
        smtp.ServiceName = c.service;
        smtp.DefaultPort = c.defaultPort;
        if (c.error) {
            try {
                smtp.Connect();
                ADD_FAILURE() << c.service << ": no error";
            } catch (const EMailError& e) {
                EXPECT_STREQ(e.what(), c.error);
            }
            continue;
        }
        // Of the cases without an expected error, just "smtp" has no default port; it depends on
        // the system's service table and is passed over where there is none.
        if (c.defaultPort == 0 && !fs::exists("/etc/services")) continue; // no service table
        // Connect settles the port and makes the socket without reaching out to the server, so
        // nothing has to listen on 127.0.0.1.
        smtp.Connect();
        EXPECT_EQ(smtp.RemotePort(), c.port) << c.service;
        smtp.Close();
    }
}

TEST(MailBase, RefusedConnectionKeepsTheWinsockNumber) {
    TSMTP smtp;
    smtp.Server = "127.0.0.1";
    smtp.Port = mailtest::closedPort();
    smtp.Recipient = "b@example.org";
    try {
        RunSession(smtp);
        FAIL() << "connected";
    } catch (const ESocketError& e) {
        // 10061 is Winsock's number for a refused connection, not the errno of the system the test
        // runs on.
        EXPECT_STREQ(e.what(), "Winsock Error No. 10061: Connection refused");
    }
}

// A listener whose queue is full drops further handshakes, so a connect to
// it stalls as one to a dead host does.
TEST(MailBase, StalledConnectTimesOut) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The smallest queue there is, so a few waiting connections fill it.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    // Non-blocking sockets, so that connect returns at once even when the queue is full. They stay
    // open until the end of the test to keep their places.
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(fd);
    }
    TSMTP smtp;
    smtp.Server = "127.0.0.1";
    smtp.Port = ntohs(a.sin_port);
    smtp.TimeOut = 1;
    auto start = Clock::now();
    smtp.Connect();
    // Connect has just made the socket; the handshake is waited for in Login, so this is where the
    // time-out is thrown.
    EXPECT_THROW(smtp.Login(), ETimedOutError);
    EXPECT_LE(secondsSince(start), 2.5);
    // The lower limit shows that the one-second timeout was waited out, and that the connection
    // did not fail at once for another reason.
    EXPECT_GE(secondsSince(start), 0.9);
    smtp.Close();
    for (int fd : fillers) ::close(fd);
    ::close(listener);
}

TEST(MailBase, CancelWhileTheServerIsSilentEndsAtOnce) {
    testsupport::TempDir dir("qp-mail");
    mailtest::ServerProcess server("fault_server.py", {"--log", dir / "log", "SILENT"});
    TSMTP smtp;
    smtp.Server = "127.0.0.1";
    smtp.Port = server.port();
    // Far longer than the test allows, so a quick end can come from the cancel alone.
    smtp.TimeOut = 30;
    Clock::time_point canceledAt;
    auto start = Clock::now();
    // Called again and again while the session waits. The first call after 0.3 seconds cancels; a
    // canceledAt that still has its default value means this has not been done yet.
    smtp.OnYield = [&] {
        if (secondsSince(start) > 0.3 && canceledAt == Clock::time_point()) {
            canceledAt = Clock::now();
            smtp.Cancel();
        }
    };
    std::string error;
    try {
        RunSession(smtp);
    } catch (const ECanceledError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "Operation has been canceled");
    EXPECT_LE(secondsSince(canceledAt), 0.5);
    EXPECT_EQ(smtp.Status(), ssCanceled);
}

// A dotted address is used as it is: Connect makes the socket without any
// look-up (and nothing is sent until OpenConnection).
TEST(MailBase, DottedAddressNeedsNoLookup) {
    TSMTP smtp;
    smtp.Server = "10.1.2.3";
    // The test needs no machine at this address, since nothing is sent to it.
    smtp.Connect();
    EXPECT_EQ(smtp.RemoteAddress(), "10.1.2.3");
    EXPECT_EQ(smtp.RemotePort(), 25); // the "smtp" service, or DefaultPort without one
    smtp.Close();
}

TEST(MailBase, TranscriptIsSavedOnDestruction) {
    testsupport::TempDir dir("qp-mail");
    mailtest::ServerProcess server("fault_server.py", {"--log", dir / "log", "220 hi", "250 hello",
                                                       "250 from", "250 to", "354 go"});
    {
        // The inner block ends the object's life, and its destructor writes the file, so the
        // transcript must be read after the closing brace.
        TSMTP smtp;
        smtp.Server = "127.0.0.1";
        smtp.Port = server.port();
        smtp.From = "a@example.org";
        smtp.Recipient = "b@example.org";
        smtp.TranscriptFile = dir / "transcript";
        RunSession(smtp);
    }
    std::string t = mailtest::slurp(dir / "transcript");
    EXPECT_TRUE(t.starts_with("220 hi\nHELO example.org\n250 hello\nMAIL FROM:<a@example.org>\n"))
        << t;
    // The steps stop at 354, so the reply to QUIT is the script's own.
    EXPECT_TRUE(t.ends_with("QUIT\n221 Bye\n")) << t;
}

TEST(MailBase, SentBytesAreDotStuffedAndEndWithOneDot) {
    testsupport::TempDir dir("qp-mail");
    std::string log = dir / "log";
    mailtest::ServerProcess server(
        "fault_server.py", {"--log", log, "220 hi", "250 hello", "250 from", "250 to", "354 go"});
    TSMTP smtp;
    smtp.Server = "127.0.0.1";
    smtp.Port = server.port();
    smtp.From = "a@example.org|A";
    smtp.Recipient = "b@example.org";
    // HELO then goes out without a name, and the display name stands directly before the address.
    smtp.UseDomainAddress = false;
    // Two lines that need a dot doubled: a lone dot, and one that becomes the start of a line
    // through the break inside the text.
    smtp.Body = {".", "a\n.b"};
    RunSession(smtp);
    // The log has the bytes as they were sent, with the doubled dots still in place, where the
    // other server's files have them removed. If Date or Message-ID were missing, the result would
    // be empty and so unequal to the text.
    EXPECT_EQ(mailtest::withoutDateAndMessageId(mailtest::slurp(log)),
              "HELO\r\nMAIL FROM:<a@example.org>\r\nRCPT TO:<b@example.org>\r\nDATA\r\n"
              "From:     A<a@example.org>\r\nTo:       <b@example.org>\r\n"
              "Mime-Version: 1.0\r\nContent-Type: text/plain; charset=\"us-ascii\"\r\n"
              "Content-Transfer-Encoding: 7bit\r\n\r\n..\r\na\r\n..b\r\n.\r\nQUIT\r\n");
}

} // namespace
