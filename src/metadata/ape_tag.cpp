#include "metadata/ape_tag.h"

#include "metadata/ansi_string_stream.h"
#include "metadata/id3v1_tag.h"
#include "metadata/tag_access.h"

namespace metadata {

namespace {

constexpr qint64 kFooterSize = kApeFooterSize;
constexpr qint64 kValueLimit = 16384;
constexpr quint32 kHasHeader = 0x80000000u;
constexpr quint32 kIsHeader = 0x20000000u;

quint32 Le32(const char* p)
{
    return quint32(uchar(p[0])) | (quint32(uchar(p[1])) << 8) | (quint32(uchar(p[2])) << 16) | (quint32(uchar(p[3])) << 24);
}

QByteArray Le32Bytes(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

bool SameName(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Where the tag lies, found from its footer.
struct Footer {
    bool read = false;      // the candidate could be read
    bool exists = false;    // "APETAGEX" there
    bool valid = false;     // its size and count fit the file
    qint64 dataShift = 0;   // Lyrics3 and ID3v1 bytes behind the tag
    qint64 footerPos = 0;
    quint32 version = 0, size = 0, count = 0, flags = 0;
    qint64 start = 0;       // first byte of the tag (its header when it has one)
    qint64 itemsStart = 0;
};

bool FindFooter(const TagFile& file, Footer& f)
{
    f = Footer();
    TrailingBlocks blocks;
    if (!FindTrailingBlocks(file, blocks))
        return false;
    f.dataShift = blocks.Length();
    f.footerPos = file.Size() - f.dataShift - kFooterSize;
    QByteArray b;
    if (f.footerPos <= 0 || !file.ReadAt(f.footerPos, kFooterSize, b))
        return false;
    f.read = true;
    if (!b.startsWith("APETAGEX"))
        return true;
    f.exists = true;
    f.version = Le32(b.constData() + 8);
    f.size = Le32(b.constData() + 12);
    f.count = Le32(b.constData() + 16);
    f.flags = Le32(b.constData() + 20);
    // The stored size counts the items and the footer; anything that does not fit the bytes in
    // front of the footer marks a damaged tag that must never decide where the file is cut.
    const qint64 itemsBytes = qint64(f.size) - kFooterSize;
    if (itemsBytes < 0 || itemsBytes > f.footerPos || f.count > quint64(itemsBytes) / 9)
        return true;
    f.itemsStart = f.footerPos - itemsBytes;
    f.start = f.itemsStart;
    if ((f.flags & kHasHeader) && f.itemsStart >= kFooterSize) {
        QByteArray h;
        if (file.ReadAt(f.itemsStart - kFooterSize, kFooterSize, h) && h.startsWith("APETAGEX"))
            f.start = f.itemsStart - kFooterSize;
    }
    f.valid = true;
    return true;
}

}  // namespace

void TAPETag::ResetData()
{
    Exists = false;
    Version = 0;
    Size = 0;
    Fields.clear();
}

bool TAPETag::ReadFromFile(const QString& path)
{
    ResetData();
    TagFile file;
    if (!file.OpenRead(path))
        return false;
    Footer f;
    if (!FindFooter(file, f))
        return false;
    if (!f.exists)
        return true;
    Exists = true;
    Version = qint32(f.version);
    Size = qint32(f.size);
    if (!f.valid)
        return true;

    QByteArray items;
    if (!file.ReadAt(f.itemsStart, f.footerPos - f.itemsStart, items))
        return true;
    qsizetype pos = 0;
    for (quint32 i = 0; i < f.count; ++i) {
        if (items.size() - pos < 8)
            break;
        const quint32 valueSize = Le32(items.constData() + pos);
        const quint32 flags = Le32(items.constData() + pos + 4);
        const qsizetype nameEnd = items.indexOf('\0', pos + 8);
        if (nameEnd < 0 || quint64(valueSize) > quint64(items.size() - nameEnd - 1))
            break;
        RField field;
        field.Name = TrimBytes(items.mid(pos + 8, nameEnd - pos - 8));
        field.Raw = items.mid(nameEnd + 1, valueSize);
        field.Flags = flags;
        field.Value = TrimBytes(field.Raw.left(kValueLimit));
        Fields.push_back(std::move(field));
        pos = nameEnd + 1 + qsizetype(valueSize);
    }
    return true;
}

QByteArray TAPETag::GetValue(const QByteArray& name) const
{
    for (const RField& f : Fields)
        if (SameName(f.Name, name))
            return f.Value;
    return {};
}

void TAPETag::SetValue(const QByteArray& name, const QByteArray& value)
{
    for (auto it = Fields.begin(); it != Fields.end(); ++it) {
        if (!SameName(it->Name, name))
            continue;
        if (value.isEmpty()) {
            Fields.erase(it);
        } else {
            it->Value = value;
            it->Raw = value;
            it->Flags = 0;
        }
        return;
    }
    if (!value.isEmpty())
        Fields.push_back({name, value, value, 0});
}

bool TAPETag::SaveToFile(const QString& path)
{
    LastError.clear();
    TagFile file;
    if (!file.OpenRead(path)) {
        LastError = SystemErrorText();
        return false;
    }
    Footer f;
    FindFooter(file, f);  // a file too short for a footer simply gets its first tag
    if (f.exists && !f.valid) {
        LastError = QStringLiteral("the APE tag is damaged");  // cutting by its size could remove audio
        return false;
    }

    // The new tag replaces the old one (or goes in front of Lyrics3/ID3v1), which stay behind it.
    const qint64 tailStart = file.Size() - f.dataShift;
    QByteArray kept;
    if (f.dataShift > 0 && !file.ReadAt(tailStart, f.dataShift, kept)) {
        LastError = SystemErrorText();
        return false;
    }
    const qint64 cutAt = f.exists ? f.start : tailStart;

    quint32 count = 0;
    qint64 itemBytes = 0;
    for (const RField& field : Fields) {
        if (field.Name.isEmpty())
            continue;
        ++count;
        itemBytes += field.Name.size() + field.Raw.size() + 9;
    }
    if (itemBytes + kFooterSize > 0x7FFFFFFF) {
        LastError = QStringLiteral("the APE tag is too large");
        return false;
    }
    const quint32 tagSize = quint32(kFooterSize + itemBytes);
    auto block = [&](quint32 flags) {
        QByteArray b = "APETAGEX";
        b += Le32Bytes(2000);
        b += Le32Bytes(tagSize);
        b += Le32Bytes(count);
        b += Le32Bytes(flags);
        b += QByteArray(8, '\0');
        return b;
    };
    TAnsiStringStream s;
    s.Write(block(kHasHeader | kIsHeader));
    for (const RField& field : Fields) {
        if (field.Name.isEmpty())
            continue;
        s.Write(Le32Bytes(quint32(field.Raw.size())));
        s.Write(Le32Bytes(field.Flags));
        s.Write(field.Name);
        s.Write(QByteArray(1, '\0'));
        s.Write(field.Raw);
    }
    s.Write(block(kHasHeader));
    s.Write(kept);

    // The audio in front is copied as it is; the file is replaced only when all of it is written.
    if (!RewriteTail(path, file, cutAt, s.DataString(), LastError))
        return false;
    Exists = true;
    Version = 2000;
    Size = qint32(tagSize);
    return true;
}

}  // namespace metadata
