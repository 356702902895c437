#include "platform/folder_list.h"

#include <QFileInfo>

#include <algorithm>

namespace platform {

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
    const QStringList names = ListFolder(dir, {}, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return base + n;
    return {};
}

QString WithSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(u'/'))
        return dir;
    return dir + u'/';
}

}  // namespace platform
