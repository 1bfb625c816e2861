// SPDX-License-Identifier: MIT
#include "single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kAnswerMs = 500;
// A holder of the lock listens right after taking it; this is how long it may take.
constexpr int kHolderMs = 2000;
// A peer has this long to say what it wants.
constexpr int kIdleMs = 1000;
constexpr size_t kMaxPeers = 8;
constexpr qint64 kMaxLine = 64;
constexpr char kActivate[] = "activate\n";

// Whether the process at the other end of a local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return length == sizeof peer && peer.uid == ::geteuid();
}

// A name is one file name in the instances' folder, whatever the settings hold.
bool IsPlainName(const QString& name) {
    return !name.isEmpty() && name.size() <= 64 && name != "." && name != ".." &&
           !name.contains(u'/') && !name.contains(QChar(0));
}

// An environment variable that names an absolute path, without trailing '/'; a
// relative one counts as none.
QString AbsoluteVariable(const char* name) {
    QString dir = qEnvironmentVariable(name);
    while (dir.size() > 1 && dir.endsWith(u'/')) dir.chop(1);
    return dir.startsWith(u'/') ? dir : QString();
}

// The lock and the socket rely on a folder that only this user may enter.
bool IsPrivateFolder(const QString& folder, QString* why = nullptr) {
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) {
        if (why) *why = QString("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return true;
    if (why)
        *why = QString("%1 is not a folder of this user with mode 0700 (owner %2, mode %3)")
                   .arg(folder)
                   .arg(st.st_uid)
                   .arg(st.st_mode & 07777, 4, 8, QChar(u'0'));
    return false;
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() {
    if (lock_ >= 0) ::close(lock_);
}

QString SingleInstance::Folder(QString* why) {
    // The runtime folder when it is a private one, else a private folder made in the
    // cache folder: no other user can make either of them first, as anyone can make
    // the place Qt falls back to below the temporary folder.
    const QString runtime = AbsoluteVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
    QString cache = AbsoluteVariable("XDG_CACHE_HOME");
    if (cache.isEmpty()) {
        const QString home = AbsoluteVariable("HOME");
        if (home.isEmpty()) {
            if (why)
                *why = "no private XDG_RUNTIME_DIR, and neither XDG_CACHE_HOME nor HOME is set";
            return {};
        }
        cache = (home == "/" ? QString() : home) + "/.cache";
    }
    const QString folder = cache + "/TARVEXU";
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return IsPrivateFolder(folder, why) ? folder : QString();
}

QString SingleInstance::NameFor(const QString& settingsFile) {
    const QByteArray hash =
        QCryptographicHash::hash(settingsFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QString("TARVEXU-%1").arg(QString::fromLatin1(hash));
}

bool SingleInstance::AskRunning(const QString& name) {
    const QString folder = Folder();
    if (folder.isEmpty() || !IsPlainName(name)) return false;
    QLocalSocket socket;
    socket.connectToServer(folder + "/" + name);
    if (!socket.waitForConnected(kAnswerMs)) return false;
    if (!PeerIsThisUser(socket.socketDescriptor())) return false;
    // The instance may be in its start-up, not reading yet: the request waits in the
    // socket for it, and this start ends.
    socket.write(kActivate);
    return socket.waitForBytesWritten(kAnswerMs);
}

bool SingleInstance::Claim(const QString& name) {
    QString why = "the instance's name is not a plain file name";
    const QString folder = IsPlainName(name) ? Folder(&why) : QString();
    if (folder.isEmpty()) {
        std::fprintf(stderr,
                     "TARVEXU: no private folder for the single instance: %s; another start "
                     "will not find this one (set XDG_RUNTIME_DIR to a folder of your own "
                     "with mode 0700)\n",
                     qPrintable(why));
        return true;
    }
    const QString path = folder + "/" + name;
    lock_ = ::open(QFile::encodeName(path + ".lock").constData(),
                   O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) {
        std::fprintf(stderr, "TARVEXU: cannot lock %s; another start will not find this one\n",
                     qPrintable(path));
        return true;
    }
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_);
        lock_ = -1;
        QElapsedTimer waited;
        waited.start();
        while (!AskRunning(name)) {
            if (waited.elapsed() > kHolderMs) {
                std::fprintf(stderr, "TARVEXU: another instance is running but does not answer\n");
                break;
            }
            QThread::msleep(20);
        }
        return false;
    }
    // Holding the lock, any socket there is one an ended instance left.
    QLocalServer::removeServer(path);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(path))
        std::fprintf(stderr, "TARVEXU: cannot listen on %s: %s\n", qPrintable(path),
                     qPrintable(server_.errorString()));
    return true;
}

void SingleInstance::Accept() {
    while (QLocalSocket* peer = server_.nextPendingConnection()) {
        if (!PeerIsThisUser(peer->socketDescriptor())) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        while (!peers_.empty() && peers_.front().isNull()) peers_.pop_front();
        if (peers_.size() >= kMaxPeers) {
            // The oldest has had the longest to speak; the newest may be a start that
            // waits to be served.
            peers_.front()->abort();
            peers_.front()->deleteLater();
            peers_.pop_front();
        }
        peers_.emplace_back(peer);
        auto* idle = new QTimer(peer);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, peer, [peer] {
            peer->abort();
            peer->deleteLater();
        });
        idle->start(kIdleMs);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { Serve(peer); });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        Serve(peer);
    }
}

void SingleInstance::Serve(QLocalSocket* peer) {
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() >= kMaxLine) {
            peer->abort();
            peer->deleteLater();
        }
        return;
    }
    if (peer->readLine(kMaxLine) == kActivate) emit secondStart();
    peer->disconnectFromServer();
}
