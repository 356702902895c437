#include "shell/single_instance.h"

#include "platform/file_name.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The socket is a plain Unix stream socket, not Qt's local socket: Qt's network library and the
// Kerberos and proxy libraries it needs would add about 1.2 MB to every running player.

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
    const QByteArray enc = platform::FileNameBytes(dir);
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
    // the peers report to this object when they go, so they go while it is whole
    const QObjectList children = this->children();
    for (QObject* child : children)
        if (child != listener_)
            delete child;
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::socketPath() const
{
    const QString dir = InstanceFolder();
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/socket");
}

bool SingleInstance::Acquire(int waitMs)
{
    constexpr int kLockRetryMs = 50;
    const QString dir = InstanceFolder();
    if (dir.isEmpty())
        return true;  // nowhere safe to coordinate: run alone rather than not at all
    const QByteArray lock = platform::FileNameBytes(dir + QStringLiteral("/lock"));
    const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    // flock dies with its process, so a killed first instance leaves no stale lock
    const QDeadlineTimer deadline(waitMs);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (deadline.hasExpired()) {
            ::close(fd);
            return false;
        }
        ::usleep(kLockRetryMs * 1000);
    }
    lockFd_ = fd;
    return true;
}

namespace {

// The socket's address; false when the path does not fit.
bool SocketAddress(const QString& path, sockaddr_un* addr)
{
    const QByteArray enc = platform::FileNameBytes(path);
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    if (enc.isEmpty() || size_t(enc.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, enc.constData(), size_t(enc.size()));
    return true;
}

bool PeerIsSameUser(int fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

// Writes the whole of data, waiting at most until deadline; false on an error or timeout.
bool WriteAll(int fd, const QByteArray& data, const QDeadlineTimer& deadline)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0 || deadline.hasExpired())
                return false;
            continue;
        }
        return false;
    }
    return true;
}

// Reads until buf holds at least `want` bytes, waiting at most until deadline.
bool ReadAtLeast(int fd, QByteArray& buf, qsizetype want, const QDeadlineTimer& deadline)
{
    char chunk[256];
    while (buf.size() < want) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime())));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        buf.append(chunk, n);
    }
    return true;
}

// One connected later instance, served on the first instance's event loop; deletes itself.
class Peer : public QObject {
public:
    Peer(int fd, QObject* parent, SingleInstance::PathHandler* onPath, std::function<void()> onGone)
        : QObject(parent)
        , fd_(fd)
        , onPath_(onPath)
        , onGone_(std::move(onGone))
        , notifier_(fd, QSocketNotifier::Read)
    {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readable(); });
        // a peer that says nothing useful in time is dropped
        timeout_.setSingleShot(true);
        connect(&timeout_, &QTimer::timeout, this, [this] { finish(); });
        timeout_.start(kPeerSilenceMs);
    }
    ~Peer() override
    {
        notifier_.setEnabled(false);
        ::close(fd_);
        onGone_();
    }

private:
    void finish()
    {
        notifier_.setEnabled(false);
        deleteLater();
    }

    void readable()
    {
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            finish();
            return;
        }
        buf_.append(chunk, n);
        if (buf_.size() < 8)
            return;
        const quint32 count = qFromLittleEndian<quint32>(buf_.constData() + 4);
        if (qFromLittleEndian<quint32>(buf_.constData()) != kFrameCopyData || count > kMaxFrameBytes) {
            finish();
            return;
        }
        if (quint32(buf_.size() - 8) < count)
            return;
        FrameError err;
        const std::optional<QString> path = DecodeCopyData(buf_.left(8 + qsizetype(count)), &err);
        // the peer is gone when the path has been opened, so it cannot wait on a stalled window
        notifier_.setEnabled(false);
        // Opening may wait for a message box for as long as the user reads it: the time limit must
        // not free this peer meanwhile, and the program may have ended it when it is done.
        timeout_.stop();
        if (!path || !(platform::IsRegularFile(*path) || platform::IsFolder(*path)) || !*onPath_) {
            finish();
            return;
        }
        const QPointer<Peer> alive(this);
        (*onPath_)(*path, [alive](bool opened) {
            if (!alive)
                return;
            // only an opened file is acknowledged: the later instance takes over a closing player's place
            if (opened)
                WriteAll(alive->fd_, EncodeFrame(kFrameCopyData), QDeadlineTimer(kPeerSilenceMs));
            alive->finish();
        });
    }

    int fd_;
    SingleInstance::PathHandler* onPath_;
    std::function<void()> onGone_;
    QSocketNotifier notifier_;
    QTimer timeout_;
    QByteArray buf_;
};

}  // namespace

bool SingleInstance::Listen(PathHandler onPath)
{
    if (lockFd_ < 0)
        return false;  // only the lock holder serves
    onPath_ = std::move(onPath);
    sockaddr_un addr;
    if (!SocketAddress(socketPath(), &addr))
        return false;
    ::unlink(addr.sun_path);  // a socket left by a killed first instance
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(addr.sun_path, 0600) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    listener_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    // Each peer is watched by the window's event loop: thousands of idle ones would stall it, so
    // the rest wait in the socket's queue until a peer is done.
    while (peers_ < kMaxPeers) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        serve(fd);
    }
    listener_->setEnabled(false);
}

void SingleInstance::serve(int fd)
{
    if (!PeerIsSameUser(fd) || !WriteAll(fd, EncodeFrame(kFrameAnswer), QDeadlineTimer(0))) {
        ::close(fd);
        return;
    }
    ++peers_;
    new Peer(fd, this, &onPath_, [this] {
        --peers_;
        if (listener_ && !listener_->isEnabled())
            listener_->setEnabled(true);
    });
}

SingleInstance::HandOverResult SingleInstance::HandOver(const QString& arg, int timeoutMs)
{
    using R = HandOverResult;
    QDeadlineTimer deadline(timeoutMs);
    const QString dir = InstanceFolder();
    sockaddr_un addr;
    if (dir.isEmpty() || !SocketAddress(dir + QStringLiteral("/socket"), &addr))
        return R::NotTaken;
    // non-blocking, so that a first instance whose queue is full cannot hold this one past its time
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return R::NotTaken;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // the first instance may still be starting: retry until its socket answers or time runs out
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno == EINTR)
            continue;
        if (deadline.hasExpired())
            return R::NotTaken;
        ::usleep(50 * 1000);
        if (deadline.hasExpired())
            return R::NotTaken;
    }
    QByteArray answer;
    if (!ReadAtLeast(fd, answer, 8, deadline) || qFromLittleEndian<quint32>(answer.constData()) != kFrameAnswer)
        return R::NotTaken;
    if (!platform::IsRegularFile(arg) && !platform::IsFolder(arg))
        return R::NothingToHand;
    if (!WriteAll(fd, EncodeCopyData(platform::AbsoluteFileName(arg)), deadline))
        return R::NotTaken;
    QByteArray reply;
    if (ReadAtLeast(fd, reply, 8, deadline))
        return qFromLittleEndian<quint32>(reply.constData()) == kFrameCopyData ? R::Opened : R::NotTaken;
    // the first instance closes the connection of a path it will not open; open, it holds the path
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0 ? R::Pending : R::NotTaken;
}

}  // namespace shell
