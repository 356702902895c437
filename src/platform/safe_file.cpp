#include "platform/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {

QString SafeFileNamePart(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        if (c == u'/' || c == QChar(0))
            c = u'_';
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
        return {};
    return s;
}

QString ResolvedPath(const QString& path)
{
    QFileInfo fi(path);
    if (fi.isSymLink()) {
        const QString target = fi.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return fi.absoluteFilePath();
}

SafeRewrite::SafeRewrite(const QString& path) : target_(ResolvedPath(path)) {}

SafeRewrite::~SafeRewrite() { abort(); }

bool SafeRewrite::open()
{
    abort();
    failed_ = false;
    mode_t mode = 0644;
    struct stat st {};
    const QByteArray target = QFile::encodeName(target_);
    if (::stat(target.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = attempt == 0 ? target_ + u'~' : target_ + QStringLiteral(".~%1~").arg(attempt);
        const QByteArray enc = QFile::encodeName(name);
        const int fd = ::open(enc.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::fchmod(fd, mode);
            fd_ = fd;
            temp_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool SafeRewrite::write(const char* data, qint64 size)
{
    if (fd_ < 0 || failed_)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool SafeRewrite::copyFrom(int src, qint64 offset, qint64 size)
{
    std::vector<char> buf(1 << 16);
    while (size != 0) {
        const size_t want = size < 0 ? buf.size() : size_t(std::min<qint64>(size, qint64(buf.size())));
        const ssize_t n = ::pread(src, buf.data(), want, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n == 0 && size > 0)) {
            failed_ = true;
            return false;
        }
        if (n == 0)
            break;
        if (!write(buf.data(), n))
            return false;
        offset += n;
        if (size > 0)
            size -= n;
    }
    return true;
}

bool SafeRewrite::commit()
{
    if (fd_ < 0 || failed_) {
        abort();
        return false;
    }
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) {
        abort();
        return false;
    }
    const QByteArray from = QFile::encodeName(temp_), to = QFile::encodeName(target_);
    if (::rename(from.constData(), to.constData()) != 0) {
        abort();
        return false;
    }
    temp_.clear();
    return true;
}

void SafeRewrite::abort()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(QFile::encodeName(temp_).constData());
        temp_.clear();
    }
}

bool WriteFileAtomic(const QString& path, const QByteArray& data, QString* errorText)
{
    SafeRewrite rw(path);
    if (!rw.open()) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    if (!rw.write(data) || !rw.commit()) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}

bool MoveNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno == EINVAL || errno == ENOSYS) {
        // file system without RENAME_NOREPLACE: link() never replaces either
        if (::link(f.constData(), t.constData()) == 0) {
            ::unlink(f.constData());
            return true;
        }
        if (errno == EEXIST)
            return false;
    }
    if (errno != EXDEV)
        return false;
    // across file systems: copy to the new place exclusively, then drop the old one
    const int src = ::open(f.constData(), O_RDONLY | O_CLOEXEC);
    if (src < 0)
        return false;
    struct stat st {};
    ::fstat(src, &st);
    const int dst = ::open(t.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 07777);
    if (dst < 0) {
        ::close(src);
        return false;
    }
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(src, buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0 || ::write(dst, buf.data(), size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fsync(dst) == 0;
    ::close(src);
    ok = (::close(dst) == 0) && ok;
    if (!ok) {
        ::unlink(t.constData());
        return false;
    }
    ::unlink(f.constData());
    return true;
}

// Qt puts "files/" and "info/" into the working folder when it cannot make the home trash:
// make the trash first, and accept only a move that landed in a trash folder.
bool MoveToTrash(const QString& path)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data + QStringLiteral("/Trash/files"))
        || !QDir().mkpath(data + QStringLiteral("/Trash/info")))
        return false;
    QString where;
    if (!QFile::moveToTrash(path, &where))
        return false;
    if (where.contains(QLatin1String("/Trash/")) || where.contains(QLatin1String("/.Trash")))
        return true;
    MoveNoReplace(where, path);
    return false;
}

}  // namespace platform
