#include "shell/single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

QByteArray EncodeFrame(quint32 code, const QByteArray& payload)
{
    QByteArray f(8, '\0');
    qToLittleEndian<quint32>(code, f.data());
    qToLittleEndian<quint32>(quint32(payload.size()), f.data() + 4);
    return f + payload;
}

QByteArray EncodeCopyData(const QString& path)
{
    QByteArray data;
    data.reserve((path.size() + 1) * 2);
    for (QChar c : path) {
        const char16_t u = c.unicode();
        data.append(char(u & 0xFF));
        data.append(char(u >> 8));
    }
    data.append(2, '\0');
    return EncodeFrame(kFrameCopyData, data);
}

std::optional<QString> DecodeCopyData(const QByteArray& frame, FrameError* error)
{
    auto fail = [error](FrameError e) -> std::optional<QString> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    if (frame.size() < 8)
        return fail(FrameError::Incomplete);
    const quint32 code = qFromLittleEndian<quint32>(frame.constData());
    const quint32 count = qFromLittleEndian<quint32>(frame.constData() + 4);
    if (code != kFrameCopyData)
        return fail(FrameError::BadCode);
    if (count > kMaxFrameBytes)
        return fail(FrameError::TooLong);
    if (count % 2 != 0)
        return fail(FrameError::OddCount);
    if (quint32(frame.size() - 8) < count)
        return fail(FrameError::Incomplete);
    const auto* p = reinterpret_cast<const uchar*>(frame.constData() + 8);
    QString path;
    bool terminated = false;
    for (quint32 i = 0; i + 1 < count; i += 2) {
        const char16_t u = char16_t(p[i] | (p[i + 1] << 8));
        if (u == 0) {
            terminated = true;
            break;
        }
        path.append(QChar(u));
    }
    if (!terminated)
        return fail(FrameError::NoTerminator);
    if (path.isEmpty())
        return fail(FrameError::Empty);
    if (error)
        *error = FrameError::None;
    return path;
}

QString InstanceFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStringLiteral("/tmp");
    const uid_t uid = ::getuid();
    const QString dir = base + QStringLiteral("/tavix-") + QLatin1String(kInstanceGuid) + u'-' + QString::number(uid);
    const QByteArray enc = QFile::encodeName(dir);
    if (::mkdir(enc.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // The folder must be ours, private and a real folder (not a link planted in a shared /tmp).
    struct stat st {};
    if (::lstat(enc.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid)
        return {};
    if ((st.st_mode & 0077) != 0 && ::chmod(enc.constData(), 0700) != 0)
        return {};
    return dir;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::socketPath() const
{
    const QString dir = InstanceFolder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/socket");
}

bool SingleInstance::Acquire()
{
    const QString dir = InstanceFolder();
    if (dir.isEmpty())
        return true;  // nowhere safe to coordinate: run alone rather than not at all
    const QByteArray lock = QFile::encodeName(dir + QStringLiteral("/lock"));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    // flock dies with its process, so a killed first instance leaves no stale lock
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    return true;
}

bool SingleInstance::Listen(std::function<void(const QString&)> onPath)
{
    if (lockFd_ < 0)
        return false;  // only the lock holder serves
    onPath_ = std::move(onPath);
    const QString path = socketPath();
    QLocalServer::removeServer(path);  // a socket left by a killed first instance
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return server_->listen(path);
}

static bool peerIsSameUser(QLocalSocket* s)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!peerIsSameUser(s)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        s->write(EncodeFrame(kFrameAnswer));
        // a peer that says nothing useful in time is dropped
        QTimer::singleShot(5000, s, [s] { s->abort(); });
        connect(s, &QLocalSocket::readyRead, this, [this, s] {
            QByteArray buf = s->property("buf").toByteArray() + s->readAll();
            if (buf.size() >= 8) {
                const quint32 count = qFromLittleEndian<quint32>(buf.constData() + 4);
                if (qFromLittleEndian<quint32>(buf.constData()) != kFrameCopyData || count > kMaxFrameBytes) {
                    s->abort();
                    return;
                }
                if (quint32(buf.size() - 8) >= count) {
                    FrameError err;
                    const std::optional<QString> path = DecodeCopyData(buf.left(8 + qsizetype(count)), &err);
                    if (path && QFileInfo(*path).isFile() && onPath_)
                        onPath_(*path);
                    s->write(EncodeFrame(kFrameCopyData));
                    s->flush();
                    s->disconnectFromServer();
                    return;
                }
            }
            s->setProperty("buf", buf);
        });
    }
}

bool SingleInstance::HandOver(const QString& arg, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QString dir = InstanceFolder();
    if (dir.isEmpty())
        return false;
    QLocalSocket s;
    // the first instance may still be starting: retry until its socket answers or time runs out
    while (true) {
        s.connectToServer(dir + QStringLiteral("/socket"));
        if (s.waitForConnected(int(std::max<qint64>(1, std::min<qint64>(250, deadline.remainingTime())))))
            break;
        if (deadline.hasExpired())
            return false;
        ::usleep(50 * 1000);
        if (deadline.hasExpired())
            return false;
    }
    QByteArray answer;
    while (answer.size() < 8) {
        if (!s.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        answer += s.readAll();
    }
    if (qFromLittleEndian<quint32>(answer.constData()) != kFrameAnswer)
        return false;
    const QFileInfo fi(arg);
    if (arg.isEmpty() || !fi.isFile())
        return false;
    s.write(EncodeCopyData(fi.absoluteFilePath()));
    if (!s.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray reply;
    while (reply.size() < 8) {
        if (!s.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        reply += s.readAll();
    }
    return qFromLittleEndian<quint32>(reply.constData()) == kFrameCopyData;
}

}  // namespace shell
