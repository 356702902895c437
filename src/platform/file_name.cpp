#include "platform/file_name.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;  // + the byte, 0x80..0xFF

// The length of the valid UTF-8 sequence at p (at most n bytes), 0 when there is none.
int Utf8SequenceLength(const uchar* p, qsizetype n)
{
    const uchar c = p[0];
    int len;
    char32_t cp;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // overlong forms, surrogates and code points past U+10FFFF are not UTF-8
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

bool IsKeptByte(char16_t u)
{
    return u >= kKeptByteBase + 0x80 && u <= kKeptByteBase + 0xFF;
}

// What stat says of the entry by that name's bytes (a link counts by what it points at).
bool StatOf(const QString& path, struct stat* st)
{
    return !path.isEmpty() && ::stat(FileNameBytes(path).constData(), st) == 0;
}

}  // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        qsizetype from = i;
        int len;
        while (i < n && (len = Utf8SequenceLength(p + i, n - i)) > 0)
            i += len;
        if (i > from)
            out += QString::fromUtf8(reinterpret_cast<const char*>(p + from), i - from);
        if (i < n) {
            out += QChar(char16_t(kKeptByteBase + p[i]));
            ++i;
        }
    }
    return out;
}

QByteArray FileNameBytes(QStringView name)
{
    QByteArray out;
    out.reserve(name.size() * 3);
    qsizetype from = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name[i].unicode();
        // a kept byte is a lone low surrogate: one after a high surrogate is half of a real character
        if (!IsKeptByte(u) || (i > 0 && QChar::isHighSurrogate(name[i - 1].unicode())))
            continue;
        out += name.sliced(from, i - from).toUtf8();
        out += char(u - kKeptByteBase);
        from = i + 1;
    }
    out += name.sliced(from).toUtf8();
    return out;
}

bool HasKeptBytes(QStringView name)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        if (IsKeptByte(name[i].unicode()) && !(i > 0 && QChar::isHighSurrogate(name[i - 1].unicode())))
            return true;
    return false;
}

QString LocalFileOf(const QUrl& url)
{
    if (!url.isLocalFile())
        return {};
    // the path as sent, %-escapes and all: Qt's own decoding would replace bytes that are not UTF-8
    const QString local = url.toLocalFile();
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty())
        return local;
    const QString kept = FileNameFromBytes(bytes);
    return HasKeptBytes(kept) ? kept : local;
}

QString AbsoluteFileName(const QString& path)
{
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    char buf[4096];
    const QString cwd = ::getcwd(buf, sizeof buf) ? FileNameFromBytes(buf) : QDir::currentPath();
    return QDir::cleanPath(cwd + u'/' + path);
}

bool IsRegularFile(const QString& path)
{
    struct stat st { };
    return StatOf(path, &st) && S_ISREG(st.st_mode);
}

bool IsFolder(const QString& path)
{
    struct stat st { };
    return StatOf(path, &st) && S_ISDIR(st.st_mode);
}

bool PathExists(const QString& path)
{
    struct stat st { };
    return StatOf(path, &st);
}

qint64 FileSizeOf(const QString& path)
{
    struct stat st { };
    return StatOf(path, &st) ? qint64(st.st_size) : -1;
}

bool OpenForReading(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return false;
    int fd;
    do {
        fd = ::open(FileNameBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool RemoveFile(const QString& path, QString* errorText)
{
    if (::unlink(FileNameBytes(path).constData()) == 0)
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

}  // namespace platform
