/*
 * Reads, edits and writes a Vorbis comment block: a little-endian 32-bit vendor length and vendor
 * bytes, a 32-bit count, then length-prefixed "NAME=value" entries. Parsing fills a
 * VorbisCommentList from a buffer at an offset; lookup and replacement split each entry and
 * compare upper-cased names; serializing writes the list back in the same layout.
 */
#include "metadata/vorbis_comment.h"

#include "metadata/ansi_string_stream.h"
#include "metadata/tag_access.h"

#include <QtEndian>

namespace metadata {

namespace {
quint32 ReadLe32(const QByteArray& data, qint64 at)
{
    // The caller guarantees four bytes at at; ParseVorbisComments checks the remaining size before
    // each read.
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

void WriteLe32(TAnsiStringStream& s, quint32 v)
{
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    s.Write(b, 4);
}
}  // namespace

// Only a to z change, so UTF-8 bytes in a field name compare as stored.
QByteArray UpperAscii(const QByteArray& bytes)
{
    QByteArray r = bytes;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return r;
}

bool ParseVorbisComments(const QByteArray& data, qint64 offset, VorbisCommentList& out)
{
    out = VorbisCommentList();
    const qint64 size = data.size();
    qint64 p = offset;
    // end advances only past parts read whole, so after a false result it marks where parsing
    // stopped.
    out.end = p;
    if (p < 0 || size - p < 4)
        return false;
    const quint32 vendorLength = ReadLe32(data, p);
    p += 4;
    // Compared in 64 bits so no length can wrap; size - p is not negative here.
    if (vendorLength > quint64(size - p))
        return false;
    out.vendor = data.mid(p, vendorLength);
    p += vendorLength;
    out.end = p;
    if (size - p < 4)
        return false;
    const quint32 count = ReadLe32(data, p);
    // The header's count is kept even when fewer entries parse.
    out.storedCount = count;
    p += 4;
    out.end = p;
    for (quint32 i = 0; i < count; ++i) {
        if (size - p < 4)
            return false;
        const quint32 length = ReadLe32(data, p);
        // With 10 bytes left and length 7, the check is 7 > 6, so the entry is rejected.
        if (length > quint64(size - p - 4))
            return false;
        p += 4;
        out.comments.push_back(data.mid(p, length));
        p += length;
        out.end = p;
    }
    return true;
}

VorbisCommentField SplitVorbisComment(const QByteArray& raw)
{
    VorbisCommentField f;
    // Bytes below 0x21 go first, so " title=X" yields name TITLE; without "=" the name and value
    // stay empty.
    f.trimmed = TrimBytes(raw);
    const qsizetype eq = f.trimmed.indexOf('=');
    f.hasEquals = eq >= 0;
    if (f.hasEquals) {
        f.name = UpperAscii(f.trimmed.left(eq));
        f.value = f.trimmed.mid(eq + 1);
    }
    return f;
}

QString VorbisFieldValue(const VorbisCommentList& list, const char* name)
{
    // Searched from the end so the last entry of a name wins: TITLE=A then TITLE=B gives "B".
    for (auto it = list.comments.rbegin(); it != list.comments.rend(); ++it) {
        const VorbisCommentField f = SplitVorbisComment(*it);
        if (f.hasEquals && f.name == name)
            return TrimText(QString::fromUtf8(TrimBytes(f.value)));
    }
    return {};
}

void ReplaceVorbisField(VorbisCommentList& list, const char* name, const QString& value,
                        std::initializer_list<const char*> alsoReplaced)
{
    auto replaced = [&](const QByteArray& raw) {
        const VorbisCommentField f = SplitVorbisComment(raw);
        if (!f.hasEquals)
            return false;
        if (f.name == name)
            return true;
        for (const char* other : alsoReplaced)
            if (f.name == other)
                return true;
        return false;
    };
    const QString v = TrimText(value);
    std::vector<QByteArray> kept;
    kept.reserve(list.comments.size() + 1);
    // An empty value counts as placed from the start, so every matching entry is removed and none
    // added.
    bool placed = v.isEmpty();
    for (const QByteArray& raw : list.comments) {
        if (!replaced(raw)) {
            kept.push_back(raw);
        } else if (!placed) {
            kept.push_back(QByteArray(name) + '=' + v.toUtf8());
            placed = true;
        }
    }
    if (!placed)
        kept.push_back(QByteArray(name) + '=' + v.toUtf8());
    list.comments = std::move(kept);
}

void AppendExtra(QString& extras, const QString& entry)
{
    // Entries are separated by a NUL character, with none before the first.
    if (!extras.isEmpty())
        extras += QChar(0);
    extras += entry;
}

QByteArray SerializeVorbisComments(const VorbisCommentList& list)
{
    TAnsiStringStream s;
    WriteLe32(s, quint32(list.vendor.size()));
    s.Write(list.vendor);
    WriteLe32(s, quint32(list.comments.size()));
    for (const QByteArray& item : list.comments) {
        WriteLe32(s, quint32(item.size()));
        s.Write(item);
    }
    return s.DataString();
}

}  // namespace metadata
