#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace web {

// The hand-off between starts of the same executable: a later start gives
// its context number to the running one and ends. The channel is a local
// socket named from the executable's canonical path and the user, so two
// different compiled webs (or users) never talk to each other. Which start
// is the first is decided under a lock file beside the socket, held by the
// first for as long as it runs, so starts at the same moment never both win.
class InstanceLink : public QObject {
    Q_OBJECT
public:
    explicit InstanceLink(const QString& executable, QObject* parent = nullptr);

    static QString serverName(const QString& executable);

    // True when this start is the first of its executable: it holds the
    // lock from now on and is to listen once its window is ready. Otherwise
    // the context number goes to the first, waiting while that one starts
    // up, and the result is false. A first that never answers within the
    // time-out leaves this start to run on its own (true, without the lock).
    bool claimFirst(qint32 context, int timeoutMs = 30000);
    bool first() const { return lock_.isLocked(); }
    // This start has no web to show after all: the next start may be first.
    void release() { lock_.unlock(); }
    // Delivers the context number to a running instance; false when none
    // answers within the time-out.
    bool handOff(qint32 context, int timeoutMs = 3000) const;
    // Starts answering later starts. A socket left behind by a crashed run
    // is removed; false when another live instance already answers.
    bool listen();
    bool listening() const { return server_.isListening(); }

signals:
    void contextReceived(qint32 context);

private:
    void accept();
    // Sends the number over a connected socket and waits for its receipt.
    static bool deliver(QLocalSocket& socket, qint32 context, int timeoutMs);

    QString name_;
    QLockFile lock_;
    QLocalServer server_;
};

} // namespace web
