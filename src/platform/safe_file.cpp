#include "platform/safe_file.h"

#include "platform/file_name.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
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

bool WithoutWriteBits(const struct stat& st)
{
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

namespace {
bool ReadOnly(const QByteArray& path)
{
    struct stat st { };
    return ::stat(path.constData(), &st) == 0
        && (WithoutWriteBits(st) || ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0);
}
}  // namespace

bool IsReadOnlyFile(const QString& path)
{
    return ReadOnly(FileNameBytes(path));
}

QString ResolvedPath(const QString& path)
{
    // by the name's bytes: Qt's own look would miss a link whose name is not UTF-8
    const QString absolute = AbsoluteFileName(path);
    const QByteArray name = FileNameBytes(absolute);
    struct stat st { };
    if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* target = ::realpath(name.constData(), nullptr)) {
            const QString resolved = FileNameFromBytes(target);
            std::free(target);
            return resolved;
        }
    }
    return absolute;
}

namespace {

// "<name>.~tavix-<random>~": the marker makes leftovers recognisable as ours; the random part makes
// the name unpredictable, so nobody can plant a file or link there in advance.
constexpr char kTempMarker[] = ".~tavix-";
constexpr char kTempEnd = '~';
constexpr int kRandomChars = 12;
constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameMax = NAME_MAX;
constexpr int kMaxBaseBytes = kNameMax - int(sizeof kTempMarker - 1) - kRandomChars - 1;

// Set when the program starts: a temporary older than that belongs to a save that can no longer finish.
const timespec g_processStart = [] {
    timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t;
}();

thread_local QString t_lastError;

QString ErrnoText(int err) { return QString::fromLocal8Bit(::strerror(err)); }

// The part of the target's file name that starts its temporaries' names, cut on a UTF-8 boundary
// so that a long name still leaves room for the marker.
QByteArray TempPrefix(const QByteArray& baseName)
{
    int n = std::min<int>(baseName.size(), kMaxBaseBytes);
    while (n > 0 && n < baseName.size() && (uchar(baseName[n]) & 0xC0) == 0x80)
        --n;
    return baseName.left(n) + kTempMarker;
}

bool IsTempName(const char* name, size_t length, const QByteArray& prefix)
{
    if (length != size_t(prefix.size()) + kRandomChars + 1 || std::memcmp(name, prefix.constData(), prefix.size()) != 0 ||
        name[length - 1] != kTempEnd)
        return false;
    for (size_t i = prefix.size(); i < length - 1; ++i)
        if (!std::strchr(kRandomAlphabet, name[i]) || name[i] == 0)
            return false;
    return true;
}

bool OlderThanProcess(const struct stat& st)
{
    return st.st_mtim.tv_sec < g_processStart.tv_sec ||
           (st.st_mtim.tv_sec == g_processStart.tv_sec && st.st_mtim.tv_nsec < g_processStart.tv_nsec);
}

// Removes temporaries of this file left by saves that were killed. A save in progress holds a lock
// on its temporary, so a save running in another process at the same moment keeps its own.
void RemoveStaleTemporaries(const QByteArray& dir, const QByteArray& prefix)
{
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return;
    DIR* d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const size_t len = std::strlen(e->d_name);
        if (!IsTempName(e->d_name, len, prefix))
            continue;
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && OlderThanProcess(st))
            stale.emplace_back(e->d_name, len);
    }
    for (const std::string& name : stale) {
        const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

QByteArray RandomPart()
{
    std::random_device rd;
    QByteArray r(kRandomChars, '\0');
    for (char& c : r)
        c = kRandomAlphabet[rd() % (sizeof kRandomAlphabet - 1)];
    return r;
}

// After a rename the folder entry itself must reach the disk for the new file to survive a power cut.
void SyncFolder(const QByteArray& dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QByteArray FolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

}  // namespace

QString LastWriteErrorText() { return t_lastError; }

void RemoveLeftoverTemporaries(const QString& path)
{
    const QByteArray target = platform::FileNameBytes(ResolvedPath(path));
    const int slash = target.lastIndexOf('/');
    RemoveStaleTemporaries(FolderOf(target), TempPrefix(target.mid(slash + 1)));
}

bool IsSafeRewriteTemporaryName(const QString& fileName)
{
    const QByteArray name = platform::FileNameBytes(fileName);
    const int marker = name.lastIndexOf(kTempMarker);
    return marker >= 0 && IsTempName(name.constData(), name.size(), name.left(marker + int(sizeof kTempMarker - 1)));
}

SafeRewrite::SafeRewrite(const QString& path) : target_(ResolvedPath(path)) {}

SafeRewrite::~SafeRewrite() { abort(); }

bool SafeRewrite::fail(int err)
{
    failed_ = true;
    error_ = ErrnoText(err);
    t_lastError = error_;
    return false;
}

bool SafeRewrite::open()
{
    abort();
    failed_ = false;
    error_.clear();
    const QByteArray target = platform::FileNameBytes(target_);
    const QByteArray dir = FolderOf(target);
    const QByteArray prefix = TempPrefix(target.mid(target.lastIndexOf('/') + 1));
    RemoveStaleTemporaries(dir, prefix);

    if (ReadOnly(target))
        return fail(EACCES);
    struct stat st {};
    const bool exists = ::stat(target.constData(), &st) == 0;
    constexpr int kAttempts = 16;  // only a collision of random names repeats
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QByteArray name = dir + '/' + prefix + RandomPart() + kTempEnd;
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              exists ? (st.st_mode & 07777) : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        fd_ = fd;
        temp_ = platform::FileNameFromBytes(name);
        ::flock(fd_, LOCK_EX | LOCK_NB);  // tells other savers this temporary is alive
        if (exists) {
            // the new file keeps the old one's owner (only root may give it away) and mode
            [[maybe_unused]] const int owned = ::fchown(fd_, st.st_uid, st.st_gid);
            ::fchmod(fd_, st.st_mode & 07777);
        }
        return true;
    }
    return fail(EEXIST);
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
            return fail(errno);
        }
        data += n;
        size -= n;
    }
    return true;
}

bool SafeRewrite::copyFrom(int src, qint64 offset, qint64 size)
{
    if (fd_ < 0 || failed_)
        return false;
    std::vector<char> buf(1 << 16);
    while (size != 0) {
        const size_t want = size < 0 ? buf.size() : size_t(std::min<qint64>(size, qint64(buf.size())));
        const ssize_t n = ::pread(src, buf.data(), want, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0 && size > 0)
            return fail(EIO);  // the source ended before the bytes its reader had counted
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

bool SafeRewrite::commit() { return finish(true); }

bool SafeRewrite::commitNew() { return finish(false); }

bool SafeRewrite::finish(bool replace)
{
    if (fd_ < 0 || failed_) {
        abort();
        if (error_.isEmpty())
            fail(EBADF);
        return false;
    }
    int err = ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && err == 0)
        err = errno;
    fd_ = -1;
    const QByteArray from = platform::FileNameBytes(temp_), to = platform::FileNameBytes(target_);
    if (err == 0 && replace && ::rename(from.constData(), to.constData()) != 0)
        err = errno;
    if (err == 0 && !replace
        && ::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        err = errno;
    if (err != 0) {
        abort();
        return fail(err);
    }
    temp_.clear();
    SyncFolder(FolderOf(to));
    return true;
}

void SafeRewrite::abort()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.isEmpty()) {
        ::unlink(platform::FileNameBytes(temp_).constData());
        temp_.clear();
    }
}

static bool WriteWhole(const QString& path, const QByteArray& data, bool replace, QString* errorText)
{
    SafeRewrite rw(path);
    if (rw.open() && rw.write(data) && (replace ? rw.commit() : rw.commitNew()))
        return true;
    if (errorText)
        *errorText = rw.errorText();
    return false;
}

bool WriteFileAtomic(const QString& path, const QByteArray& data, QString* errorText)
{
    return WriteWhole(path, data, true, errorText);
}

bool WriteNewFile(const QString& path, const QByteArray& data, QString* errorText)
{
    return WriteWhole(path, data, false, errorText);
}

namespace {

// A rename within one file system that never replaces: 0, or the errno of the failure.
int renameNoReplace(const QByteArray& f, const QByteArray& t)
{
    if (::syscall(SYS_renameat2, AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // file system without RENAME_NOREPLACE: link() never replaces either
    if (::link(f.constData(), t.constData()) != 0)
        return errno;
    ::unlink(f.constData());
    return 0;
}

}  // namespace

bool MoveNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = platform::FileNameBytes(from), t = platform::FileNameBytes(to);
    const int err = renameNoReplace(f, t);
    if (err == 0)
        return true;
    if (err != EXDEV)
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

namespace {

// A trash's two folders, made private when missing; false when they cannot be had.
bool makeTrash(const QByteArray& trash)
{
    for (const QByteArray& dir : {trash, trash + "/files", trash + "/info"}) {
        if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        struct stat st {};
        if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
    }
    return true;
}

dev_t deviceOf(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// The nearest folder at or above path on the same device as it: the top of its file system.
QByteArray mountTop(const QByteArray& path, dev_t dev)
{
    QByteArray top = path;
    for (;;) {
        const qsizetype slash = top.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArray("/") : top.left(slash);
        if (parent == top || deviceOf(parent) != dev)
            return top;
        top = parent;
    }
}

// The trash a file goes to, as file managers look for it: the home trash on its own file system, else
// the file system's shared ".Trash/<uid>" (only when that is a real, sticky folder), else
// ".Trash-<uid>" at the file system's top. Empty when none can be had.
QByteArray trashFor(const QByteArray& file, dev_t dev)
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray data = platform::FileNameBytes(dataFolder);
    if (!data.isEmpty() && !QDir().mkpath(dataFolder))
        return {};
    if (!data.isEmpty() && deviceOf(data) == dev)
        return makeTrash(data + "/Trash") ? data + "/Trash" : QByteArray();
    const QByteArray folder = file.left(file.lastIndexOf('/'));
    const QByteArray top = mountTop(folder.isEmpty() ? QByteArray("/") : folder, dev);
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
    struct stat st {};
    if (::lstat((base + "/.Trash").constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)
        && makeTrash(base + "/.Trash/" + uid))
        return base + "/.Trash/" + uid;
    return makeTrash(base + "/.Trash-" + uid) ? base + "/.Trash-" + uid : QByteArray();
}

// Writes all of data to fd and flushes it to the disk.
bool writeAllSynced(int fd, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}

}  // namespace

bool MoveToTrash(const QString& path, QString* errorText)
{
    auto fail = [errorText](int err) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    const QByteArray file = platform::FileNameBytes(AbsoluteFileName(path));
    struct stat st {};
    if (::lstat(file.constData(), &st) != 0)
        return fail(errno);
    const QByteArray trash = trashFor(file, st.st_dev);
    if (trash.isEmpty())
        return fail(errno ? errno : EACCES);
    // The record of where the file came from is written and flushed first: a file that reaches the
    // trash can always be put back, and a record that cannot be written leaves the file in place.
    const QByteArray record = "[Trash Info]\nPath=" + file.toPercentEncoding("/")
                              + "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toLatin1()
                              + "\n";
    const QByteArray name = file.mid(file.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArray stem = dot > 0 ? name.left(dot) : name, ext = dot > 0 ? name.mid(dot) : QByteArray();
    for (int n = 1; n < 10000; ++n) {
        const QByteArray entry = n == 1 ? name : stem + '.' + QByteArray::number(n) + ext;
        const QByteArray info = trash + "/info/" + entry + ".trashinfo";
        const int fd = ::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        if (!writeAllSynced(fd, record)) {
            const int err = errno;
            ::close(fd);
            ::unlink(info.constData());
            return fail(err);
        }
        ::close(fd);
        const int err = renameNoReplace(file, trash + "/files/" + entry);
        if (err == 0)
            return true;
        ::unlink(info.constData());
        if (err != EEXIST)
            return fail(err);  // the file stays where it was
    }
    return fail(EEXIST);
}

}  // namespace platform
