#pragma once
// Folder listings in a stable order, and finding a file by name without regard to case.
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Order of listings: case ignored first, then bytewise, so results do not depend on the file system.
bool ListingLess(const QString& a, const QString& b);

// Names (not paths) of the entries of dir that match one of the masks ("*.mp3"; case ignored).
QStringList ListFolder(const QString& dir, const QStringList& masks = {},
                       QDir::Filters filters = QDir::Files | QDir::Hidden);

// The entries of dir whose names keep takes.
QStringList ListFolderWhere(const QString& dir, const std::function<bool(const QString& name)>& keep,
                            QDir::Filters filters = QDir::Files | QDir::Hidden);

// The full path of the entry of dir named name without regard to case; empty when none.
// An exact match wins over a case-blind one.
QString FindFileNoCase(const QString& dir, const QString& name);

// "path/to/" form of a folder (a trailing "/" added when missing).
QString WithSlash(const QString& dir);

// The folder a path lies in: "a/b/" of "a/b/c" (FolderWithSlash) or "a/b" (FolderOf); empty for a
// bare name.
QString FolderWithSlash(const QString& path);
QString FolderOf(const QString& path);

}  // namespace platform
