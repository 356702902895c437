#pragma once
// File names are bytes, and not all of them are UTF-8 (names made under a legacy code page, copied
// from old discs). Qt's own file name codec replaces what is not UTF-8, so such a file could be
// neither opened nor written back by its name. Here each byte of a sequence that is not UTF-8 is
// kept as the lone surrogate U+DC80..U+DCFF, which no UTF-8 decodes to: the name goes back to the
// same bytes. A name that is UTF-8 reads as Qt reads it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QFile;
class QUrl;

namespace platform {

QString FileNameFromBytes(QByteArrayView bytes);
QByteArray FileNameBytes(QStringView name);
// The name holds bytes that are not UTF-8.
bool HasKeptBytes(QStringView name);
// The local file a file:// address names, its %-escaped bytes kept as above; empty for other addresses.
QString LocalFileOf(const QUrl& url);
// The path made absolute against the current folder, without a look at the file system.
QString AbsoluteFileName(const QString& path);
// A regular file, or a folder, is there (or a link to one).
bool IsRegularFile(const QString& path);
bool IsFolder(const QString& path);
// Something is there by that name (a link counts by what it points at).
bool PathExists(const QString& path);
// The size of the file, -1 when there is none.
qint64 FileSizeOf(const QString& path);
// Opens an existing file for reading into file (made without a name), as QFile::open would; a folder
// is refused.
bool OpenForReading(QFile& file, const QString& path);
// Removes the file; errorText, when given, receives the reason it could not be.
bool RemoveFile(const QString& path, QString* errorText = nullptr);

}  // namespace platform
