#pragma once

#include "mail/Smtp.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

namespace mail {

// The transmission dialog: shown modally, it sends one message with its own
// TSMTP once it is on the screen, shows the phase in its status line, lets
// the user cancel, and closes itself when the session ends. A failure is
// shown after the dialog has closed; exec() returns Accepted only when the
// whole session, QUIT included, succeeded.
class TfEmail : public QDialog {
public:
    // The private message that starts the session once the dialog shows.
    static constexpr int StartMessage = 1025;

    explicit TfEmail(QWidget* parent = nullptr);

    // Set by the caller before exec().
    std::string MailRecipient;
    // A page's file name or path; its file name part makes the subject.
    std::string MailSource;
    std::vector<std::string> MailBody;
    // "host" or "host:port"; initially the installation's default.
    std::string ServerAddr;
    // The sender's address; initially the installation's default.
    std::string SenderAddress;

    mail::TSMTP Smtp1;

    QLabel* Label1;
    QLabel* StatusLine;
    QFrame* Bevel1;
    QPushButton* Button1;

    // How the failure and "Transmission complete" reach the user; message
    // boxes by default.
    std::function<void(const QString& message)> ShowError;
    std::function<void(const QString& message)> ShowInformation;
    // Told every text the status line shows.
    std::function<void(const QString& text)> OnStatusLine;

    // The error that ended the last session; empty after a success.
    const QString& LastError() const { return lastError_; }

    // "ORDER.HTM from Quillpost" for C:\WEB\ORDER.HTM or web/order.htm.
    static std::string SubjectFor(const std::string& mailSource);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;

private:
    void Transmit();
    void SetStatusLine(const QString& text);
    void Button1Click();

    bool running_ = false;
    QString lastError_;
};

} // namespace mail
