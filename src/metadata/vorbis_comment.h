#pragma once
// The Vorbis comment structure shared by Ogg Vorbis and FLAC: a vendor string and a list of
// NAME=value comments, each preceded by a 32-bit little-endian length.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace metadata {

// Letters a-z made upper case; nothing else changes.
QByteArray UpperAscii(const QByteArray& bytes);

// A comment list as stored: raw bytes, nothing decoded.
struct VorbisCommentList {
    QByteArray vendor;
    std::vector<QByteArray> comments;
    qint64 end = 0;  // offset right behind the last comment read
};

// Reads a comment list starting at offset. Every length is checked against the bytes that remain;
// false when the data ends early (what was read so far stays in out).
bool ParseVorbisComments(const QByteArray& data, qint64 offset, VorbisCommentList& out);

// One comment, trimmed and split at its first "=".
struct VorbisCommentField {
    bool hasEquals = false;
    QByteArray trimmed;  // the whole trimmed comment
    QByteArray name;     // the part before "=", a-z upper-cased
    QByteArray value;    // the part behind "=", untouched
};
VorbisCommentField SplitVorbisComment(const QByteArray& raw);

// The extras text of the readers: entries joined by U+0000.
QStringList SplitExtras(const QString& extras);
void AppendExtra(QString& extras, const QString& entry);

// Assembles a comment list: the vendor bytes as given, the count, each known value that is not
// empty after trimming (NAME=value in UTF-8) in the given order, then each extras entry holding
// "=" (the part up to "=" in the legacy code page, the rest in UTF-8). No framing byte.
QByteArray BuildVorbisComments(const QByteArray& vendor,
                               const std::vector<std::pair<QByteArray, QString>>& known,
                               const QString& extras);

}  // namespace metadata
