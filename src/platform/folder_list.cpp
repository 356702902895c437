#include "platform/folder_list.h"

#include "platform/file_name.h"

#include <QRegularExpression>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool isAscii(const char* s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 0x80)
            return false;
    return true;
}

}  // namespace

bool ListingLess(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    if (c != 0)
        return c < 0;
    return FileNameBytes(a) < FileNameBytes(b);
}

QStringList ListFolder(const QString& dir, const QStringList& masks, QDir::Filters filters)
{
    std::vector<QRegularExpression> patterns;
    for (const QString& mask : masks)
        patterns.push_back(QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive));
    return ListFolderWhere(
        dir,
        [&patterns](const QString& name) {
            // the expressions take only whole characters: a kept byte counts as one they cannot name
            const QString matched = HasKeptBytes(name) ? QString::fromUtf8(FileNameBytes(name)) : name;
            return patterns.empty() || std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& p) {
                       return p.match(matched).hasMatch();
                   });
        },
        filters);
}

QStringList ListFolderWhere(const QString& dir, const std::function<bool(const QString& name)>& keep,
                            QDir::Filters filters)
{
    // read here rather than by QDir, whose names lose their bytes that are not UTF-8 (file_name.h)
    QStringList names;
    DIR* d = ::opendir(dir.isEmpty() ? "." : FileNameBytes(dir).constData());
    if (!d)
        return names;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0 || (n[0] == '.' && !(filters & QDir::Hidden)))
            continue;
        // the name first: in a folder of many thousand entries most are ruled out without a stat
        const QString name = FileNameFromBytes(n);
        if (!keep(name))
            continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {  // what a link points at counts, as for QDir
            struct stat st { };
            if (::fstatat(::dirfd(d), n, &st, 0) != 0)
                continue;
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        if (!((filters & QDir::Files) && type == DT_REG) && !((filters & QDir::Dirs) && type == DT_DIR))
            continue;
        names << name;
    }
    ::closedir(d);
    std::sort(names.begin(), names.end(), ListingLess);
    return names;
}

QString FindFileNoCase(const QString& dir, const QString& name)
{
    const QString base = WithSlash(dir);
    if (PathExists(base + name))
        return base + name;
    // One pass keeping the first match in listing order: a folder of thousands of songs is searched
    // at every track's start, and sorting its whole listing would cost more than reading it.
    // Names only: every kind of entry counts, so none is looked at (a stat each would double the cost).
    // An ASCII name can only match an ASCII entry of its own length, as bytes without case: most
    // entries are ruled out before they are decoded.
    const QByteArray wanted = name.toUtf8();
    const bool asciiName = isAscii(wanted.constData());
    QString best;
    DIR* d = ::opendir(dir.isEmpty() ? "." : platform::FileNameBytes(dir).constData());  // as QDir reads ""
    if (!d)
        return {};
    while (const dirent* e = ::readdir(d)) {
        if (asciiName && isAscii(e->d_name)
            && (std::strlen(e->d_name) != size_t(wanted.size()) || qstricmp(e->d_name, wanted.constData()) != 0))
            continue;
        const QString n = platform::FileNameFromBytes(e->d_name);
        if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0
            && (best.isEmpty() || ListingLess(n, best)))
            best = n;
    }
    ::closedir(d);
    return best.isEmpty() ? QString() : base + best;
}

QString FolderWithSlash(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

QString WithSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

}  // namespace platform
