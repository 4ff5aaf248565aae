#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace web {

// The hand-off between starts of the same executable: a later start gives
// its context number to the running one and ends. The channel is a local
// socket named from the executable's canonical path and the user, so two
// different compiled webs (or users) never talk to each other.
class InstanceLink : public QObject {
    Q_OBJECT
public:
    explicit InstanceLink(const QString& executable, QObject* parent = nullptr);

    static QString serverName(const QString& executable);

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

    QString name_;
    QLocalServer server_;
};

} // namespace web
