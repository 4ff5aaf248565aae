#include "web/InstanceLink.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

#include <unistd.h>

namespace web {

namespace {

constexpr char Ack = '\x06';

} // namespace

InstanceLink::InstanceLink(const QString& executable, QObject* parent)
    : QObject(parent), name_(serverName(executable)),
      lock_(QDir::tempPath() + "/" + name_ + ".lock") {
    // Only a holder that is gone (its process ended) leaves a stale lock; a
    // first start that runs for hours still holds it.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceLink::accept);
}

QString InstanceLink::serverName(const QString& executable) {
    QString path = QFileInfo(executable).canonicalFilePath();
    if (path.isEmpty()) path = QFileInfo(executable).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quillpost-%1-%2")
        .arg(getuid())
        .arg(QString::fromLatin1(hash.toHex().left(24)));
}

bool InstanceLink::claimFirst(qint32 context, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (lock_.tryLock(0)) return true;
        if (deadline.hasExpired()) return true;
        // The first listens once its start page shows; until then no one
        // answers. A number once sent is the first's: it is never sent twice.
        QLocalSocket socket;
        socket.connectToServer(name_);
        const int left = static_cast<int>(deadline.remainingTime());
        if (socket.waitForConnected(std::min(left, 250))) {
            deliver(socket, context, std::max(left, 1000));
            return false;
        }
        QThread::msleep(20);
    }
}

bool InstanceLink::handOff(qint32 context, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    return deliver(socket, context, timeoutMs);
}

bool InstanceLink::deliver(QLocalSocket& socket, qint32 context, int timeoutMs) {
    QByteArray message;
    QDataStream(&message, QIODevice::WriteOnly) << context;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == QByteArray(1, Ack);
}

bool InstanceLink::listen() {
    // Qt puts a private socket in place over any file of that name, so a
    // live instance must be asked first; what is left then is stale.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(name_);
    return server_.listen(name_);
}

void InstanceLink::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto receive = [this, socket] {
            if (socket->bytesAvailable() < qint64(sizeof(qint32))) return;
            qint32 context = 0;
            QDataStream(socket->read(sizeof(qint32))) >> context;
            socket->write(QByteArray(1, Ack));
            socket->flush();
            socket->disconnectFromServer();
            emit contextReceived(context);
        };
        connect(socket, &QLocalSocket::readyRead, this, receive);
        receive(); // the bytes may have come with the connection
    }
}

} // namespace web
