/*
 * Sends one message from inside a dialog and reports how it went. Showing the dialog posts
 * StartMessage, event() answers it with Transmit, and Transmit runs the whole session on the GUI
 * thread. The yield callback processes Qt events meanwhile, which keeps the window painted and the
 * Cancel button working. running_ ties these together: it blocks a second start and tells reject()
 * whether to cancel the session or close the window.
 */
#include "mail/Email.h"

#include "platform/Exception.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>
#include <QVBoxLayout>

namespace mail {

namespace {

// Latin-1 maps each byte to one character, so no byte sequence can fail to decode.
QString latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), text.size());
}

} // namespace

TfEmail::TfEmail(QWidget* parent)
    : QDialog(parent), Label1(new QLabel(this)), StatusLine(new QLabel), Bevel1(new QFrame(this)),
      Button1(new QPushButton(this)) {
    setWindowTitle("Quillpost Attempting Data Transmission");
    setFixedSize(589, 155);

    Label1->setText("Note you must have an active Winsock connection to the Internet for the "
                    "data to be transmitted.");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);

    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    auto* bevelLayout = new QVBoxLayout(Bevel1);
    // StatusLine was created without a parent; adding it to this layout makes Bevel1 its parent
    // and owner.
    bevelLayout->addWidget(StatusLine);
    StatusLine->setAlignment(Qt::AlignCenter);
    QFont bold = StatusLine->font();
    bold.setBold(true);
    StatusLine->setFont(bold);

    Button1->setText("Cancel");
    // Without this, Enter would press the button, as buttons in a QDialog are auto-default, and
    // cancel the transmission.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Bevel1, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);

    Smtp1.TimeOut = 30;
    Smtp1.SetCharSet(csUSASCII);
    Smtp1.DefaultPort = 25;
    // The installation's defaults; the shell sets the web's server.
    QSettings settings("Quillpost", "Quillpost");
    // The name can be empty; the default sender then becomes quillpost@localhost.
    QString host = QSysInfo::machineHostName();
    ServerAddr = settings.value("Mail/Server", "localhost").toString().toStdString();
    SenderAddress =
        settings.value("Mail/Sender", "quillpost@" + (host.isEmpty() ? "localhost" : host))
            .toString()
            .toStdString();

    // Transmit reports an error after done() has hidden this dialog, so the box hangs on the
    // parent widget. Information arrives during the session and uses the dialog itself.
    ShowError = [this](const QString& message) {
        QMessageBox::critical(parentWidget(), QApplication::applicationDisplayName(), message);
    };
    ShowInformation = [this](const QString& message) {
        QMessageBox::information(this, QApplication::applicationDisplayName(), message);
    };
}

std::string TfEmail::SubjectFor(const std::string& mailSource) {
    // With no separator found, npos + 1 wraps to 0 and the whole text is taken as the name.
    return mailSource.substr(mailSource.find_last_of("\\/:") + 1) + " from Quillpost";
}

void TfEmail::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!parentWidget()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // Posting instead of calling Transmit lets the show event finish first, since the session
    // would otherwise block inside it. Qt deletes the posted event.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(StartMessage)));
}

bool TfEmail::event(QEvent* event) {
    if (event->type() != QEvent::Type(StartMessage)) return QDialog::event(event);
    // Events are processed during a session, so another StartMessage may arrive while one runs; it
    // is swallowed.
    if (!running_) Transmit();
    return true;
}

void TfEmail::reject() {
    // Escape and the window's close button cancel a running session, which
    // then closes the dialog itself.
    if (running_)
        Smtp1.Cancel();
    else
        QDialog::reject();
}

void TfEmail::Button1Click() {
    reject();
}

void TfEmail::SetStatusLine(const QString& text) {
    StatusLine->setText(text);
    if (OnStatusLine) OnStatusLine(text);
}

void TfEmail::Transmit() {
    running_ = true;
    lastError_.clear();
    Smtp1.Body = MailBody;
    // A body beyond ASCII, or with lines too long for SMTP, goes
    // quoted-printable and names its charset rather than travel as 7-bit
    // text it is not.
    Smtp1.SetCharSet(CharSetFor(MailBody));
    // No spaces around the bar: they would stay in the address and the name.
    Smtp1.From = SenderAddress + "|Quillpost";
    Smtp1.Recipient = MailRecipient;
    Smtp1.Subject = SubjectFor(MailSource);
    SetStatusLine("Attempting to establish connection with " + latin1(ServerAddr));

    Smtp1.OnStatusChange = [this](TSMTP& smtp) {
        // Connecting has no text of its own: the line keeps "Attempting...".
        if (smtp.Status() != ssConnecting) SetStatusLine(QString("  ") + StatusText(smtp.Status()));
    };
    Smtp1.OnProgress = [](TSMTP&) {};
    Smtp1.OnInform = [this](const std::string& message) { ShowInformation(latin1(message)); };
    Smtp1.OnConfirm = [this](const std::string& question) {
        return QMessageBox::question(this, QApplication::applicationDisplayName(),
                                     latin1(question)) == QMessageBox::Yes;
    };
    // This is what lets a click on Cancel reach reject() while RunSession has not yet returned.
    Smtp1.OnYield = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    try {
        // Parsing stands inside the try so that a malformed port ends the dialog like a failed
        // session.
        TServerAddress server = ParseServerAddress(ServerAddr);
        Smtp1.Server = server.host;
        Smtp1.Port = server.port;
        mail::RunSession(Smtp1);
    } catch (const std::exception& e) {
        lastError_ = latin1(e.what());
    }
    SetStatusLine("");
    // Cleared before the dialog closes, so that a later reject() closes the window instead of
    // cancelling a finished session.
    running_ = false;
    done(lastError_.isEmpty() ? Accepted : Rejected);
    // Transmit still runs inside the event loop of exec(), so with the default box exec() returns
    // only after the user dismisses it.
    if (!lastError_.isEmpty()) ShowError(lastError_);
}

} // namespace mail
