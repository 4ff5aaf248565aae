#pragma once

#include "mail/MailBase.h"
#include "mail/Mime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mail {

enum TEncoding { etUU, etMIME };
// csUTF8 is for text the program holds as UTF-8 (form values); like
// ISO 8859-1 it travels quoted-printable.
enum TCharSet { csUSASCII, csISO8859, csUTF8 };

// The phases of a session, as Status() reports them.
enum TSmtpStatus : std::uint8_t {
    ssIdle = 0,
    ssConnecting = 1,
    ssLoggingIn = 2,
    ssLoggingOut = 3,
    ssSendingHeaders = 4,
    ssSendingCommands = 5,
    ssSendingBody = 6,
    ssSendingAttachments = 7,
    ssCanceled = 8,
    ssEncoding = 9,
};

// The text a status line shows for a phase; empty for idle and connecting.
const char* StatusText(int status);

// One message per session over SMTP: Connect, Login, SendMail, Logout,
// Close. The message is MIME (a text body, attachments as further parts) or
// plain text with uuencoded attachments.
//
// Addresses are "address" or "address|display name"; neither part is
// trimmed. A CR or LF in an address, a name, the subject or an attachment's
// name, or a "<" or ">" in an address, is refused before anything is sent,
// so no caller's text can add a header, a command or its parameters. Names
// and subject beyond ASCII travel as RFC 2047 encoded words; every message
// carries a Date and a Message-ID.
class TSMTP : public TMailBase {
public:
    TSMTP();
    ~TSMTP() override;

    TStringList Attachments; // file names with their paths
    std::string From;
    std::string Recipient;
    TStringList CC;
    TStringList BCC;
    std::string Subject;
    TStringList Body;
    bool UseDomainAddress = true;

    TEncoding Encoding() const { return encoding_; }
    // etUU also sets the character set to US-ASCII.
    void SetEncoding(TEncoding encoding);
    TCharSet CharSet() const { return charSet_; }
    // Has effect only while the encoding is MIME.
    void SetCharSet(TCharSet charSet);

    std::function<void(TSMTP&)> OnStatusChange;
    // Called when Progress reaches a new multiple of 10 and at phase ends.
    std::function<void(TSMTP&)> OnProgress;
    // Asks a Yes/No question ("Error preparing attachment. Proceed
    // anyway?"); without it the answer is No.
    std::function<bool(const std::string& question)> OnConfirm;
    // Tells the user something ("Transmission complete").
    std::function<void(const std::string& message)> OnInform;

    int Status() const { return status_; }
    int Progress() const { return progress_; }
    const std::string& Boundary() const { return boundary_; }

    void ResetFlags() override;
    void Cancel() override;
    void Connect() override;
    virtual void SendHeaders();
    void Login();
    void SendMail();
    void Logout();

private:
    struct Address {
        std::string address, name;
    };
    static Address Split(const std::string& text);

    void SetStatus(int status);
    void SetProgress(int progress);
    void LineProgress(std::size_t index, std::size_t count);
    void CheckHeaderValues() const;
    // The sender's domain, or this machine's name.
    std::string Domain() const;

    void SendLine(const std::string& text);
    void SendDataLine(std::string_view text);
    void SendFinalDot();
    void Flush();
    std::string ReadReply();
    void CheckReply(const std::string& line);
    [[noreturn]] void Abort();

    void EncodeAttachments();
    void EncodeMime(const std::string& path);
    void EncodeUU(const std::string& path);
    void RunEncoder(TMimeEncoder& encoder, bool reportProgress);

    TEncoding encoding_ = etMIME;
    TCharSet charSet_ = csUSASCII;
    int status_ = ssIdle;
    int progress_ = 0;
    std::string boundary_;
    std::vector<TStringList> encoded_;
    TMimeEncoder* running_ = nullptr;
    bool error_ = false;
    bool inData_ = false;
    std::string outbox_;
    std::string inbox_;
    std::size_t inboxPos_ = 0;
};

// The character set a body needs: US-ASCII (sent as 7-bit text) while
// every byte is ASCII and no line is longer than SMTP allows; else UTF-8
// when the text is valid UTF-8, else ISO 8859-1 (the program's 8-bit form
// values), both sent quoted-printable in short lines.
TCharSet CharSetFor(const TStringList& body);

// One whole session as its owners run it: Connect, Login, SendMail, Logout
// and Close; on an error the socket is closed and the error goes on.
void RunSession(TSMTP& smtp);

} // namespace mail
