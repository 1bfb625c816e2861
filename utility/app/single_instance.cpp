#include "single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalSocket>

namespace {

constexpr int kAnswerMs = 500;
constexpr char kActivate[] = "activate\n";

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_.nextPendingConnection()) {
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains("activate")) emit secondStart();
                peer->disconnectFromServer();
            });
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        }
    });
}

QString SingleInstance::NameFor(const QString& settingsFile) {
    const QByteArray hash =
        QCryptographicHash::hash(settingsFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QString("TARVEXU-%1-%2").arg(::geteuid()).arg(QString::fromLatin1(hash));
}

namespace {

// Whether an instance listens on `name`; with `activate`, it is also asked forward.
bool Answers(const QString& name, bool activate) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (!socket.waitForConnected(kAnswerMs)) return false;
    if (activate) {
        socket.write(kActivate);
        socket.waitForBytesWritten(kAnswerMs);
        socket.waitForDisconnected(kAnswerMs);
    }
    return true;
}

}  // namespace

bool SingleInstance::AskRunning(const QString& name) {
    return Answers(name, true);
}

bool SingleInstance::Listen(const QString& name) {
    if (server_.isListening()) return true;
    if (Answers(name, false)) return false;
    return server_.listen(name);
}
