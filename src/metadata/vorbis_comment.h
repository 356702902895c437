#pragma once
// The Vorbis comment structure shared by Ogg Vorbis, Opus and FLAC: a vendor string and a list of
// NAME=value comments, each preceded by a 32-bit little-endian length. Comments stay the bytes
// they were stored as from reading to saving; a save changes only the fields the user edited.
#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <vector>

namespace metadata {

// Letters a-z made upper case; nothing else changes.
QByteArray UpperAscii(const QByteArray& bytes);

// A comment list as stored: raw bytes, nothing decoded.
struct VorbisCommentList {
    QByteArray vendor;
    std::vector<QByteArray> comments;  // every comment, empty ones included, in stored order
    quint32 storedCount = 0;           // the count as stored
    qint64 end = 0;                    // offset right behind the last comment read
};

// Reads a comment list starting at offset. Every length is checked against the bytes that remain;
// false when the data ends early (what was read so far stays in out).
bool ParseVorbisComments(const QByteArray& data, qint64 offset, VorbisCommentList& out);

// The list as stored: vendor length and bytes, count, each comment. No framing byte.
QByteArray SerializeVorbisComments(const VorbisCommentList& list);

// One comment, trimmed and split at its first "=".
struct VorbisCommentField {
    bool hasEquals = false;
    QByteArray trimmed;  // the whole trimmed comment
    QByteArray name;     // the part before "=", a-z upper-cased
    QByteArray value;    // the part behind "=", untouched
};
VorbisCommentField SplitVorbisComment(const QByteArray& raw);

// The value readers take for a name: the last comment of that name, trimmed, from UTF-8.
QString VorbisFieldValue(const VorbisCommentList& list, const char* name);

// Writes a field the user edited: every comment named `name` or one of `alsoReplaced` goes, and
// NAME=value (trimmed, UTF-8) takes the place of the first of them (the end when there was none).
// An empty value leaves none. Every other comment stays as stored.
void ReplaceVorbisField(VorbisCommentList& list, const char* name, const QString& value,
                        std::initializer_list<const char*> alsoReplaced = {});

// The extras text of the readers: entries joined by U+0000. A view for display and lyrics only;
// saves never split it, they write the comment list.
void AppendExtra(QString& extras, const QString& entry);

}  // namespace metadata
