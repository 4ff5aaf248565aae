#include "mail/Smtp.h"

#include "mail/MailError.h"
#include "mail/SocketError.h"
#include "platform/Stream.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <random>
#include <unistd.h>

namespace mail {

namespace {

constexpr std::string_view CRLF = "\r\n";
// Body lines are sent in pieces of this size rather than one by one.
constexpr std::size_t SendChunk = 64 * 1024;
// A reply is a few lines of at most 512 bytes; more is a broken or hostile
// server, not something to keep in memory.
constexpr std::size_t MaxReplyBytes = 64 * 1024;
constexpr std::size_t MaxReplyLine = 255;

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != text.npos;
}

std::string fileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string localHostName() {
    char name[256] = {};
    // The last byte is held back so that the name ends in a zero even if the system cuts a long
    // one without ending it.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

// The Date header's form of a moment (RFC 5322), in local time with its
// offset; day and month names are English whatever the locale.
std::string dateOf(std::time_t moment) {
    static constexpr const char* Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    ::localtime_r(&moment, &local);
    const long offset = local.tm_gmtoff / 60, minutes = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  Days[local.tm_wday], local.tm_mday, Months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

// A Message-ID no other message has: the time to the nanosecond and 64
// random bits, at the sender's domain.
std::string messageIdAt(const std::string& domain) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::mt19937_64 random(std::random_device{}());
    char text[48];
    std::snprintf(text, sizeof text, "%llx.%llx",
                  static_cast<unsigned long long>(
                      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                  static_cast<unsigned long long>(random()));
    return "<" + std::string(text) + "@" + domain + ">";
}

// A display name in an address header: encoded words stand apart from the
// "<" that follows them, by one space.
std::string displayName(const std::string& name) {
    TStringList words = EncodedWords(name);
    if (words.size() == 1 && words[0] == name) return name;
    words = EncodedWords(name.substr(0, name.find_last_not_of(' ') + 1));
    std::string shown;
    for (const std::string& word : words) shown += word + " ";
    return shown;
}

// Eight digits from 0 to 8, drawn once when a TSMTP is made. The header, the separators and the
// closing line must all carry the same value, so it is kept and not drawn again.
std::string makeBoundary() {
    std::mt19937 random(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> digit(0, 8);
    std::string boundary;
    for (int i = 0; i < 8; ++i) boundary += static_cast<char>('0' + digit(random));
    return boundary;
}

} // namespace

const char* StatusText(int status) {
    switch (status) {
    case ssLoggingIn:
        return "Logging In";
    case ssLoggingOut:
        return "Logging Out";
    case ssSendingHeaders:
        return "Sending headers";
    case ssSendingCommands:
        return "Sending commands";
    case ssSendingBody:
        return "Sending message body";
    case ssSendingAttachments:
        return "Sending attachment(s)";
    case ssCanceled:
        return "Canceled";
    case ssEncoding:
        return "Encoding the attachment(s)";
    // ssIdle and ssConnecting have no text of their own and end up here.
    default:
        return "";
    }
}

TSMTP::TSMTP() : boundary_(makeBoundary()) {
    ServiceName = "smtp";
    DefaultPort = 25;
}

TSMTP::~TSMTP() = default;

void TSMTP::SetEncoding(TEncoding encoding) {
    encoding_ = encoding;
    // Only the MIME headers can name a charset, so uuencode goes back to plain ASCII. SetCharSet()
    // is ignored while uuencode is on, which means that the encoding has to be chosen before the
    // charset.
    if (encoding == etUU) charSet_ = csUSASCII;
}

void TSMTP::SetCharSet(TCharSet charSet) {
    if (encoding_ == etMIME) charSet_ = charSet;
}

// Splits at the first '|'; later bars stay in the second part, and without a bar the whole text is
// the first part and the second is empty.
TSMTP::Address TSMTP::Split(const std::string& text) {
    std::size_t bar = text.find('|');
    if (bar == std::string::npos) return {text, {}};
    return {text.substr(0, bar), text.substr(bar + 1)};
}

void TSMTP::SetStatus(int status) {
    status_ = status;
    if (OnStatusChange) OnStatusChange(*this);
}

void TSMTP::SetProgress(int progress) {
    bool changed = progress != progress_;
    progress_ = progress;
    if (changed && progress % 10 == 0 && OnProgress) OnProgress(*this);
}

void TSMTP::LineProgress(std::size_t index, std::size_t count) {
    // Fewer than two lines would make span zero below.
    if (count < 2) return SetProgress(0);
    // Rounded to the nearest, halves to even.
    std::size_t scaled = index * 100, span = count - 1;
    // The first line is 0 and the last 100. With 9 lines the span is 8: index 1 is 12.5 and gives
    // 12, index 3 is 37.5 and gives 38.
    std::size_t value = scaled / span, rest = scaled % span;
    if (2 * rest > span || (2 * rest == span && (value & 1))) ++value;
    SetProgress(static_cast<int>(value));
}

void TSMTP::CheckHeaderValues() const {
    auto check = [](const std::string& text, const char* what) {
        if (hasLineBreak(text))
            throw EMailError(std::string("A line break in ") + what +
                             " is not allowed: nothing was sent");
    };
    // An address ends at its ">": one more would put the rest of it into
    // MAIL FROM or RCPT TO as parameters of the command.
    auto checkAddress = [&](const std::string& text, const char* what) {
        check(text, what);
        if (Split(text).address.find_first_of("<>") != std::string::npos)
            throw EMailError(std::string("A \"<\" or \">\" in the address of ") + what +
                             " is not allowed: nothing was sent");
    };
    checkAddress(From, "the sender");
    checkAddress(Recipient, "the recipient");
    for (const std::string& cc : CC) checkAddress(cc, "a copy recipient");
    for (const std::string& bcc : BCC) checkAddress(bcc, "a blind copy recipient");
    check(Subject, "the subject");
    for (const std::string& path : Attachments) check(fileNameOf(path), "an attachment's name");
}

// Drops whatever an earlier session left behind. Without this, unsent text would go out ahead of
// the first command, old reply bytes would be read as the greeting, and a set inData_ would hold
// commands back in outbox_.
void TSMTP::ResetFlags() {
    TMailBase::ResetFlags();
    encoded_.clear();
    error_ = false;
    inData_ = false;
    outbox_.clear();
    inbox_.clear();
    inboxPos_ = 0;
}

void TSMTP::Cancel() {
    // Has to come before SetStatus(), which overwrites the status tested here. The encoder stops
    // at its next check, and RunEncoder() then throws.
    if (status_ == ssEncoding && running_) running_->Cancel();
    TMailBase::Cancel();
    progress_ = 0;
    if (OnProgress) OnProgress(*this);
    SetStatus(ssCanceled);
}

void TSMTP::Connect() {
    SetStatus(ssConnecting);
    ResetFlags();
    // Tested before the network is touched, and again in SendMail(), since the fields can change
    // in between.
    CheckHeaderValues();
    TMailBase::Connect();
}

void TSMTP::Login() {
    ResetFlags();
    OpenConnection();
    SetStatus(ssLoggingIn);
    ReadReply();
    if (UseDomainAddress) {
        SendLine("HELO " + Domain());
    } else {
        SendLine("HELO");
    }
    ReadReply();
}

void TSMTP::SendMail() {
    CheckHeaderValues();
    if (charSet_ != csUSASCII) {
        platform::MemoryStream text;
        // Each line gets a CR LF, the one line end the quoted-printable encoder takes as a pair.
        // The text then never ends in a lone break, which the encoder would keep as an escaped
        // byte.
        for (const std::string& line : Body) {
            text.write({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
            text.write({reinterpret_cast<const std::uint8_t*>(CRLF.data()), CRLF.size()});
        }
        text.seek(0);
        TStringList encoded;
        TQuotedPrintable encoder(text, encoded);
        encoder.OnYield = OnYield;
        encoder.Encode();
        // The encoded lines take the place of Body, and the sending loop below reads them from
        // there.
        Body = std::move(encoded);
    }
    // Done before the first command of the message, so a file that cannot be read or a cancel
    // leaves no half-given message at the server.
    if (!Attachments.empty()) EncodeAttachments();

    SetStatus(ssSendingCommands);
    Address from = Split(From);
    if (!from.address.empty()) {
        SendLine("MAIL FROM:<" + from.address + ">");
        ReadReply();
    }
    SendLine("RCPT TO:<" + Split(Recipient).address + ">");
    ReadReply();
    // Blind copies are named only here, in the envelope; SendHeaders() does not write them.
    // ReadReply() throws on a refusal, so one refused recipient ends the whole message.
    for (const TStringList* list : {&CC, &BCC}) {
        for (const std::string& entry : *list) {
            SendLine("RCPT TO:<" + Split(entry).address + ">");
            ReadReply();
        }
    }
    SendLine("DATA");
    ReadReply();
    // Set only after the server has accepted DATA. From here on SendLine() collects lines and no
    // reply is read until the final dot.
    inData_ = true;

    SendHeaders();

    SetStatus(ssSendingBody);
    // The empty line that ends the headers, or with MIME attachments those of the text part. The
    // status is changed first, as SendLine() keeps body text out of the transcript by it.
    SendLine("");
    for (std::size_t i = 0; i < Body.size(); ++i) {
        SendLine(Body[i]);
        LineProgress(i, Body.size());
    }

    if (!Attachments.empty()) {
        SetStatus(ssSendingAttachments);
        Yield();
        for (const TStringList& part : encoded_) {
            SendLine("");
            for (std::size_t i = 0; i < part.size(); ++i) {
                SendLine(part[i]);
                LineProgress(i, part.size());
            }
        }
        // Every attachment failed and the user went on: the multipart
        // message still needs its closing boundary.
        if (encoded_.empty() && encoding_ == etMIME) {
            SendLine("");
            SendLine("--" + boundary_ + "--");
        }
    }

    SendFinalDot();
    ReadReply();
    progress_ = 0;
    if (OnProgress) OnProgress(*this);
}

std::string TSMTP::Domain() const {
    const std::string address = Split(From).address;
    const std::size_t at = address.find('@');
    const std::string domain = at == std::string::npos ? std::string() : address.substr(at + 1);
    // Servers refuse a HELO without a domain; without a sender's domain
    // this machine's name is the one to give.
    return domain.empty() ? localHostName() : domain;
}

void TSMTP::SendHeaders() {
    SetStatus(ssSendingHeaders);
    Address from = Split(From), to = Split(Recipient);
    SendLine("Date:     " + dateOf(std::time(nullptr)));
    SendLine("From:     " + displayName(from.name) + "<" + from.address + ">");
    SendLine("To:       " + displayName(to.name) + "<" + to.address + ">");
    for (std::size_t i = 0; i < CC.size(); ++i) {
        Address cc = Split(CC[i]);
        SendLine((i == 0 ? "CC:       " : "          ") + displayName(cc.name) + "<" + cc.address +
                 ">" + (i + 1 < CC.size() ? "," : ""));
    }
    if (!Subject.empty()) {
        // A long subject beyond ASCII goes on in folded lines.
        const TStringList words = EncodedWords(Subject);
        SendLine("Subject:  " + words[0]);
        for (std::size_t i = 1; i < words.size(); ++i) SendLine(" " + words[i]);
    }
    SendLine("Message-ID: " + messageIdAt(Domain()));
    if (encoding_ == etMIME) {
        SendLine("Mime-Version: 1.0");
        if (!Attachments.empty()) {
            SendLine("Content-Type: multipart/mixed; boundary=\"" + boundary_ + "\"");
            SendLine("X-Encoding: MIME");
            SendLine("");
            SendLine("This is a multi-part message in MIME format.");
            SendLine("");
            SendLine("--" + boundary_);
        }
        if (charSet_ != csUSASCII) {
            SendLine(std::string("Content-Type: text/plain; charset=\"") +
                     (charSet_ == csUTF8 ? "utf-8" : "iso-8859-1") + "\"");
            SendLine("Content-Transfer-Encoding: quoted-printable");
        } else {
            SendLine("Content-Type: text/plain; charset=\"us-ascii\"");
            SendLine("Content-Transfer-Encoding: 7bit");
        }
    } else if (!Attachments.empty()) {
        SendLine("X-Encoding:      UUENCODE");
    }
}

void TSMTP::Logout() {
    SetStatus(ssLoggingOut);
    SendLine("QUIT");
    ReadReply();
    if (!error_ && OnInform) OnInform("Transmission complete");
    SetStatus(ssIdle);
    progress_ = 0;
    if (OnProgress) OnProgress(*this);
}

void TSMTP::SendLine(const std::string& text) {
    // The status decides what is recorded: commands and headers are, body and attachment lines are
    // not.
    if (status_ != ssSendingBody && status_ != ssSendingAttachments) AddTranscript(text);
    if (!inData_) {
        outbox_ += text;
        outbox_ += CRLF;
        Flush();
    } else {
        // A bare CR or LF inside a line ends it, so that what the server
        // sees is always CR LF, and each piece is dot-stuffed on its own: a
        // body line can never end the message early.
        std::string_view rest = text;
        for (;;) {
            std::size_t end = rest.find_first_of("\r\n");
            SendDataLine(rest.substr(0, end));
            if (end == rest.npos) break;
            // A CR LF pair counts as one break and a lone CR or LF as one too: "a\r\n.b" is sent
            // as "a" and "..b". A break at the very end adds an empty line.
            std::size_t skip = rest.compare(end, 2, CRLF) == 0 ? 2 : 1;
            rest.remove_prefix(end + skip);
        }
        if (outbox_.size() >= SendChunk) {
            Flush();
            Yield();
        }
    }
    // Tested after each line, since a callback may have canceled during the Yield() above or
    // between two calls.
    if (Canceled()) {
        Close();
        throw ECanceledError();
    }
}

void TSMTP::SendDataLine(std::string_view text) {
    // The receiver removes one leading dot from each line, so a line that starts with one gets a
    // second. A line holding a single dot would otherwise end the message.
    if (!text.empty() && text.front() == '.') outbox_ += '.';
    outbox_ += text;
    outbox_ += CRLF;
}

void TSMTP::SendFinalDot() {
    // The dot is put into outbox_ directly, as SendLine() would double it. With inData_ off, the
    // QUIT that follows goes out at once again.
    inData_ = false;
    outbox_ += ".\r\n";
    Flush();
}

void TSMTP::Flush() {
    if (outbox_.empty()) return;
    StartTiming();
    bool sent = false;
    try {
        sent = SendAll(outbox_);
    } catch (const ESocketError&) {
        error_ = true;
        throw;
    }
    StopTiming();
    outbox_.clear();
    // SendAll() returns false only for a time-out or a cancel, and Abort() tells the two apart.
    if (!sent) Abort();
}

// A time-out is tested first and leaves the socket open for the caller to close, as RunSession()
// does; a cancel closes it here.
[[noreturn]] void TSMTP::Abort() {
    error_ = true;
    if (TimedOut()) throw ETimedOutError();
    Close();
    throw ECanceledError();
}

std::string TSMTP::ReadReply() {
    Flush();
    // Started after Flush(), which ends its own timing when it has sent something. It is not
    // restarted between receives, so the whole reply shares one allowance.
    StartTiming();
    std::string line;
    std::size_t received = 0;
    // A line of three characters or more is checked; the reply ends at the
    // first line whose code is not followed by "-".
    auto endOfLine = [&] {
        if (line.size() > 3) AddTranscript(line);
        if (line.size() < 3) return false;
        CheckReply(line);
        return line.size() == 3 || line[3] != '-';
    };
    for (;;) {
        if (inboxPos_ == inbox_.size()) {
            // The callback may cancel, so the flags are tested before the next wait begins.
            Yield();
            if (Canceled() || TimedOut()) Abort();
            char buffer[4096];
            long n = 0;
            try {
                n = ReceiveSome(buffer, sizeof buffer);
            } catch (const ESocketError&) {
                error_ = true;
                throw;
            }
            if (n < 0) Abort();
            if (n == 0) {
                // The stream may end without a line feed after the last line, and that line still
                // counts if it completes the reply.
                if (endOfLine()) break;
                // The server hung up before its reply was complete.
                error_ = true;
                throw ESocketError(winsock::ErrorText(winsock::WSAECONNRESET));
            }
            inbox_.assign(buffer, static_cast<std::size_t>(n));
            inboxPos_ = 0;
        }
        // Bytes behind the end of this reply stay in inbox_, and the next call begins with them.
        char c = inbox_[inboxPos_++];
        // Counts every byte, including those dropped from an overlong line below, so a reply
        // without any line feed is stopped too.
        if (++received > MaxReplyBytes) {
            error_ = true;
            throw EMailError("The server's reply is too long");
        }
        if (c == '\n') {
            if (endOfLine()) break;
            line.clear();
        } else if (c != '\r' && line.size() < MaxReplyLine) {
            line += c;
        }
    }
    StopTiming();
    return line;
}

void TSMTP::CheckReply(const std::string& line) {
    if (line[0] == '2' || line.compare(0, 3, "354") == 0) return;
    error_ = true;
    // The code tells what went wrong as much as the text does.
    throw EMailError(line);
}

void TSMTP::EncodeAttachments() {
    encoded_.clear();
    SetStatus(ssEncoding);
    for (std::size_t i = 0; i < Attachments.size(); ++i) {
        try {
            if (encoding_ == etMIME)
                EncodeMime(Attachments[i]);
            else
                EncodeUU(Attachments[i]);
        } catch (const ECanceledError&) {
            throw;
        } catch (const std::exception&) {
            // Going on skips just this file. A part is added to encoded_ only once it is complete,
            // so a failed attachment leaves nothing behind. Without OnConfirm the error ends the
            // sending.
            if (OnConfirm && OnConfirm("Error preparing attachment. Proceed anyway?")) continue;
            SetStatus(ssIdle);
            throw;
        }
    }
    if (encoded_.empty()) return;
    if (encoding_ == etMIME) {
        // The closing boundary belongs after the last part that succeeded, whichever file that
        // was. If none did, SendMail() writes it.
        encoded_.back().push_back("--" + boundary_ + "--");
    } else {
        for (std::size_t i = 0; i + 1 < encoded_.size(); ++i) encoded_[i].push_back("");
    }
}

void TSMTP::RunEncoder(TMimeEncoder& encoder, bool reportProgress) {
    encoder.OnYield = OnYield;
    if (reportProgress) {
        encoder.OnProgress = [this](TMimeEncoder& e) {
            progress_ = e.Progress();
            if (OnProgress) OnProgress(*this);
        };
    }
    // Lets Cancel() reach the encoder while it runs. It is a local object of the caller, so the
    // pointer is cleared on both ways out and never outlives it.
    running_ = &encoder;
    try {
        encoder.Encode();
    } catch (...) {
        running_ = nullptr;
        throw;
    }
    running_ = nullptr;
    if (encoder.Canceled()) {
        // Parts of earlier attachments go too, as a canceled message is not sent in part.
        encoded_.clear();
        throw ECanceledError();
    }
}

void TSMTP::EncodeMime(const std::string& path) {
    std::string name = fileNameOf(path);
    std::string type = ContentTypeOf(name);
    bool text = platform::asciiUpper(type.substr(0, 5)) == "TEXT/";
    platform::FileStream file(path, platform::FileStream::Mode::Read);
    TStringList lines;
    // Text files keep their lines readable, and a line over the encoder's limit throws, which
    // EncodeAttachments() treats like a file that cannot be read. Other types go through base64,
    // and only they report progress.
    if (text) {
        TQuotedPrintable encoder(file, lines);
        RunEncoder(encoder, false);
    } else {
        TBase64 encoder(file, lines);
        RunEncoder(encoder, true);
    }
    TStringList part = {"--" + boundary_, "Content-Type: " + type + "; name=\"" + name + "\""};
    if (text) {
        part.push_back("Content-Transfer-Encoding: quoted-printable");
    } else {
        part.push_back("Content-Transfer-Encoding: base64");
        part.push_back("Content-Disposition: attachment; filename=\"" + name + "\"");
    }
    // The empty line separates the part's headers from its content.
    part.push_back("");
    part.insert(part.end(), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
    part.push_back("");
    encoded_.push_back(std::move(part));
}

void TSMTP::EncodeUU(const std::string& path) {
    platform::FileStream file(path, platform::FileStream::Mode::Read);
    TStringList lines;
    TUUCode encoder(file, lines);
    RunEncoder(encoder, true);
    TStringList part = {"begin 600 " + platform::asciiLower(fileNameOf(path))};
    part.insert(part.end(), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
    // A line of length zero, spelled as a backquote, comes before "end" and tells the decoder that
    // the data is over.
    part.push_back("`");
    part.push_back("end");
    encoded_.push_back(std::move(part));
}

TCharSet CharSetFor(const TStringList& body) {
    // 1000 characters a line with its CR LF.
    constexpr std::size_t MaxLine = 998;
    auto ascii = [](const std::string& line) {
        return line.size() <= MaxLine && std::all_of(line.begin(), line.end(), [](char c) {
                   return static_cast<unsigned char>(c) < 0x80;
               });
    };
    if (std::all_of(body.begin(), body.end(), ascii)) return csUSASCII;
    return std::all_of(body.begin(), body.end(),
                       [](const std::string& line) { return IsUtf8(line); })
               ? csUTF8
               : csISO8859;
}

void RunSession(TSMTP& smtp) {
    try {
        smtp.Connect();
        smtp.Login();
        smtp.SendMail();
        smtp.Logout();
    } catch (...) {
        // Refusals and time-outs leave the socket open, so it is closed here before the error goes
        // on to the caller.
        smtp.Close();
        throw;
    }
    smtp.Close();
}

} // namespace mail
