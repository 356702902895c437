#include "metadata/vorbis_comment.h"

#include "metadata/ansi_string_stream.h"
#include "metadata/tag_access.h"
#include "platform/codepage.h"

#include <QtEndian>

namespace metadata {

namespace {
quint32 ReadLe32(const QByteArray& data, qint64 at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data.constData()) + at);
}

void WriteLe32(TAnsiStringStream& s, quint32 v)
{
    uchar b[4];
    qToLittleEndian<quint32>(v, b);
    s.Write(b, 4);
}
}  // namespace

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
    out.end = p;
    if (p < 0 || size - p < 4)
        return false;
    const quint32 vendorLength = ReadLe32(data, p);
    p += 4;
    if (vendorLength > quint64(size - p))
        return false;
    out.vendor = data.mid(p, vendorLength);
    p += vendorLength;
    out.end = p;
    if (size - p < 4)
        return false;
    const quint32 count = ReadLe32(data, p);
    p += 4;
    out.end = p;
    for (quint32 i = 0; i < count; ++i) {
        if (size - p < 4)
            return false;
        const quint32 length = ReadLe32(data, p);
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
    f.trimmed = TrimBytes(raw);
    const qsizetype eq = f.trimmed.indexOf('=');
    f.hasEquals = eq >= 0;
    if (f.hasEquals) {
        f.name = UpperAscii(f.trimmed.left(eq));
        f.value = f.trimmed.mid(eq + 1);
    }
    return f;
}

QStringList SplitExtras(const QString& extras)
{
    if (extras.isEmpty())
        return {};
    return extras.split(QChar(0));
}

void AppendExtra(QString& extras, const QString& entry)
{
    if (!extras.isEmpty())
        extras += QChar(0);
    extras += entry;
}

QByteArray BuildVorbisComments(const QByteArray& vendor,
                               const std::vector<std::pair<QByteArray, QString>>& known,
                               const QString& extras)
{
    std::vector<QByteArray> items;
    for (const auto& [name, value] : known) {
        const QString v = TrimText(value);
        if (!v.isEmpty())
            items.push_back(name + '=' + v.toUtf8());
    }
    for (const QString& e : SplitExtras(extras)) {
        const qsizetype eq = e.indexOf(u'=');
        if (eq < 0)
            continue;
        items.push_back(platform::EncodeAnsi(e.left(eq + 1)) + e.mid(eq + 1).toUtf8());
    }
    TAnsiStringStream s;
    WriteLe32(s, quint32(vendor.size()));
    s.Write(vendor);
    WriteLe32(s, quint32(items.size()));
    for (const QByteArray& item : items) {
        WriteLe32(s, quint32(item.size()));
        s.Write(item);
    }
    return s.DataString();
}

}  // namespace metadata
