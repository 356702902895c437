#include "platform/folder_list.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>

#include <algorithm>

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
    return a.toUtf8() < b.toUtf8();
}

QStringList ListFolder(const QString& dir, const QStringList& masks, QDir::Filters filters)
{
    QDir d(dir);
    d.setFilter(filters | QDir::NoDotAndDotDot);
    d.setSorting(QDir::Unsorted);
    if (!masks.isEmpty())
        d.setNameFilters(masks);  // QDir matches name filters without case by default
    QStringList names = d.entryList();
    std::sort(names.begin(), names.end(), ListingLess);
    return names;
}

QString FindFileNoCase(const QString& dir, const QString& name)
{
    const QString base = WithSlash(dir);
    if (QFileInfo::exists(base + name))
        return base + name;
    // One pass keeping the first match in listing order: a folder of thousands of songs is searched
    // at every track's start, and sorting its whole listing would cost more than reading it.
    // Names only: every kind of entry counts, so none is looked at (a stat each would double the cost).
    // An ASCII name can only match an ASCII entry of its own length, as bytes without case: most
    // entries are ruled out before they are decoded.
    const QByteArray wanted = name.toUtf8();
    const bool asciiName = isAscii(wanted.constData());
    QString best;
    DIR* d = ::opendir(dir.isEmpty() ? "." : QFile::encodeName(dir).constData());  // as QDir reads ""
    if (!d)
        return {};
    while (const dirent* e = ::readdir(d)) {
        if (asciiName && isAscii(e->d_name)
            && (std::strlen(e->d_name) != size_t(wanted.size()) || qstricmp(e->d_name, wanted.constData()) != 0))
            continue;
        const QString n = QFile::decodeName(e->d_name);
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
