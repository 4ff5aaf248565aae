// quillpost-mail: sends one message through the SMTP session the
// transmission dialog runs, so that authors can try their mail server
// before they compile a web. The body comes from standard input.

#include "mail/MailError.h"
#include "mail/Smtp.h"

#include "platform/Stream.h"

#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

const char* const Usage = R"(Usage:
  quillpost-mail --server HOST[:PORT] --from ADDR[|NAME] --to ADDR[|NAME]
                 [--cc ADDR[|NAME]]... [--bcc ADDR[|NAME]]... [--subject TEXT]
                 [--attach FILE]... [--uuencode] [--charset us-ascii|iso-8859-1|utf-8]
                 [--timeout S] [--transcript FILE]  < BODY
      Sends the lines of standard input as the body of one message, with
      the files given as MIME attachments (uuencoded with --uuencode). As in
      the program, the body goes as 7-bit US-ASCII when it is ASCII in lines
      of at most 998 bytes, else quoted-printable as UTF-8 when it is valid
      UTF-8, else as ISO 8859-1; --charset chooses (MIME only). An
      address may carry a display name after a "|". The port defaults to the
      "smtp" service's, else 25; each network step may take S seconds
      (default 60). --transcript writes every command and reply to FILE; a
      FILE that cannot be made is an error before anything is sent.
  quillpost-mail --help
Prints "Transmission complete" and exits 0 when the server took the whole
message; otherwise the error goes to standard error with exit status 1.
)";

// For this type main prints the whole usage after the message; for other errors it prints the
// message alone.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Lines of standard input; CR LF and LF both end a line.
mail::TStringList readBody() {
    // Stream buffer iterators keep blanks and line ends, which formatted reading would skip.
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    mail::TStringList lines;
    std::size_t start = 0;
    // A line feed at the very end adds no empty line, and a last line without one is still taken.
    // The input a, CR LF, LF, b gives three lines: a, an empty one and b.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Returns whether --charset was given.
bool configure(mail::TSMTP& smtp, int argc, char** argv) {
    bool haveCharSet = false, haveServer = false, haveSender = false, haveRecipient = false;
    // Options may come in any order. --cc, --bcc and --attach add to their lists when repeated;
    // for options that hold one value the last one counts.
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Has to be handled before the next word is fetched, as it is the one option here without
        // a value.
        if (option == "--uuencode") {
            smtp.SetEncoding(mail::etUU);
            continue;
        }
        if (i + 1 >= argc) throw UsageError(option + " needs a value");
        // Taken whatever it looks like, so --subject --cc makes --cc the subject.
        std::string value = argv[++i];
        if (option == "--server") {
            mail::TServerAddress server = mail::ParseServerAddress(value);
            smtp.Server = server.host;
            smtp.Port = server.port;
            haveServer = true;
        } else if (option == "--from") {
            smtp.From = value;
            haveSender = true;
        } else if (option == "--to") {
            smtp.Recipient = value;
            haveRecipient = true;
        } else if (option == "--cc") {
            smtp.CC.push_back(value);
        } else if (option == "--bcc") {
            smtp.BCC.push_back(value);
        } else if (option == "--subject") {
            smtp.Subject = value;
        } else if (option == "--attach") {
            smtp.Attachments.push_back(value);
        } else if (option == "--charset") {
            // Tells main to keep this choice instead of deriving one from the body.
            haveCharSet = true;
            if (value == "us-ascii")
                smtp.SetCharSet(mail::csUSASCII);
            else if (value == "iso-8859-1")
                smtp.SetCharSet(mail::csISO8859);
            else if (value == "utf-8")
                smtp.SetCharSet(mail::csUTF8);
            else
                throw UsageError("--charset is us-ascii, iso-8859-1 or utf-8");
        } else if (option == "--timeout") {
            // std::stoi stops at the first character it cannot use, so used is compared with the
            // full length: 30s uses 2 of 3 characters and is refused. When it throws, seconds
            // stays -1 and the range test refuses the value, an empty one included.
            std::size_t used = 0;
            int seconds = -1;
            try {
                seconds = std::stoi(value, &used);
            } catch (const std::exception&) {
            }
            if (used != value.size() || seconds < 1 || seconds > 32767)
                throw UsageError("--timeout is a number of seconds from 1 to 32767");
            smtp.TimeOut = seconds;
        } else if (option == "--transcript") {
            smtp.TranscriptFile = value;
        } else {
            throw UsageError("unknown option " + option);
        }
    }
    // Tested after the loop, when the order of the options no longer matters.
    if (!haveServer) throw UsageError("--server is needed");
    if (!haveSender) throw UsageError("--from is needed");
    if (!haveRecipient) throw UsageError("--to is needed");
    return haveCharSet;
}

// Writes the transcript when one was asked for; false, and said so, when it
// cannot be written.
bool saved(const mail::TSMTP& smtp, const std::string& transcript) {
    if (transcript.empty()) return true;
    try {
        smtp.SaveTranscript(transcript);
        return true;
    } catch (const std::exception& e) {
        std::cerr << "quillpost-mail: the transcript was not written: " << e.what() << "\n";
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << Usage;
            return 0;
        }
    }
    mail::TSMTP smtp;
    std::string transcript;
    try {
        bool charSetGiven = configure(smtp, argc, argv);
        // The transcript is written here, where a failure can be told, not
        // by the session's destructor; a file that cannot be made is found
        // before anything is sent.
        const std::string wanted = std::exchange(smtp.TranscriptFile, {});
        if (!wanted.empty()) {
            const platform::SaveFile probe(wanted); // removed again, unwritten
        }
        transcript = wanted;
        smtp.Body = readBody();
        if (!charSetGiven) smtp.SetCharSet(mail::CharSetFor(smtp.Body));
        smtp.OnInform = [](const std::string& message) { std::cout << message << std::endl; };
        // Nobody can answer at a pipe: a file that cannot be read fails the
        // message rather than leave the attachment out.
        smtp.OnConfirm = [](const std::string&) { return false; };
        mail::RunSession(smtp);
        return saved(smtp, transcript) ? 0 : 1;
    } catch (const UsageError& e) {
        std::cerr << "quillpost-mail: " << e.what() << "\n\n" << Usage;
    } catch (const std::exception& e) {
        std::cerr << "quillpost-mail: " << e.what() << "\n";
        saved(smtp, transcript);
    }
    return 1;
}
