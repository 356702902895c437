/*
 * Parses the ASF header object at the start of a file into one flat list of attributes, and
 * rebuilds that header from the list when saving. Read loads the whole header and walks its child
 * objects, plus the children of the first header extension. From these it builds AsfAttribute
 * entries: the content description strings, the extended content records, and the metadata and
 * metadata library records. It also derives duration, size and bitrate from the file properties
 * object. Write sorts each non-derived attribute into an object whose length fields can hold it,
 * keeps other children byte for byte, and rewrites the file. AsfMetadataEditor wraps one
 * AsfHeader: Open must succeed first, and edits change only the in-memory list until Flush.
 */
#include "metadata/asf_header.h"

#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace metadata {

namespace {

const QByteArray kHeaderGuid = QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
const QByteArray kContentDescriptionGuid = QByteArray::fromHex("3326B2758E66CF11A6D900AA0062CE6C");
const QByteArray kExtendedContentGuid = QByteArray::fromHex("40A4D0D207E3D21197F000A0C95EA850");
const QByteArray kFilePropertiesGuid = QByteArray::fromHex("A1DCAB8C47A9CF118EE400C00C205365");
const QByteArray kHeaderExtensionGuid = QByteArray::fromHex("B503BF5F2EA9CF118EE300C00C205365");
const QByteArray kHeaderExtensionReserved = QByteArray::fromHex("11D2D3ABBAA9CF118EE600C00C205365");
const QByteArray kMetadataGuid = QByteArray::fromHex("EACBF8C5AF5B77488467AA8C44FA4CCA");
const QByteArray kMetadataLibraryGuid = QByteArray::fromHex("941C23449894D149A1411D134E457054");

// The five strings of the content description object, in the order of its five 16-bit length
// fields; index k in Read and Write pairs length field k with name k.
const char* const kContentNames[5] = {"Title", "Author", "Copyright", "Description", "Rating"};

// Headers beyond this are refused rather than loaded whole.
constexpr qint64 kMaxHeader = 32 * 1024 * 1024;

// Reads a little-endian T at byte offset at; callers check beforehand that at + sizeof(T) lies
// inside d.
template <typename T>
T Le(const QByteArray& d, qint64 at)
{
    return qFromLittleEndian<T>(reinterpret_cast<const uchar*>(d.constData()) + at);
}

template <typename T>
void PutLe(QByteArray& d, T v)
{
    uchar b[sizeof(T)];
    qToLittleEndian<T>(v, b);
    d.append(reinterpret_cast<const char*>(b), sizeof(T));
}

// Decodes UTF-16LE two bytes at a time, so an odd last byte is ignored; every trailing NUL is
// chopped, which removes the stored terminator.
QString Utf16(const QByteArray& bytes)
{
    QString s(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        s[i] = QChar(Le<quint16>(bytes, i * 2));
    while (!s.isEmpty() && s.back().isNull())
        s.chop(1);
    return s;
}

// Names are written with a two-byte terminator, so a name of 5 characters takes 12 bytes in the
// length fields below.
QByteArray Utf16z(const QString& s)
{
    QByteArray b = AsfStringValue(s);
    b.append(2, '\0');
    return b;
}

// The file stores types 0 string, 1 binary, 2 Boolean, 3 DWORD, 4 QWORD, 5 WORD, 6 GUID.
WmtType FromFileType(quint16 t)
{
    switch (t) {
    case 0: return WmtType::String;
    case 1: return WmtType::Binary;
    case 2: return WmtType::Bool;
    case 3: return WmtType::Dword;
    case 4: return WmtType::Qword;
    case 5: return WmtType::Word;
    case 6: return WmtType::Guid;
    default: return WmtType::Binary;
    }
}

// Inverse of FromFileType; the final return is reached only for a WmtType value outside the listed
// enumerators.
quint16 ToFileType(WmtType t)
{
    switch (t) {
    case WmtType::String: return 0;
    case WmtType::Binary: return 1;
    case WmtType::Bool: return 2;
    case WmtType::Dword: return 3;
    case WmtType::Qword: return 4;
    case WmtType::Word: return 5;
    case WmtType::Guid: return 6;
    }
    return 1;
}

// Booleans are 4 bytes in the extended content object and 2 in the metadata objects.
QByteArray StoredValue(const AsfAttribute& a, bool wideBool)
{
    if (a.type != WmtType::Bool)
        return a.value;
    QByteArray b;
    if (wideBool)
        PutLe<quint32>(b, a.number() ? 1 : 0);
    else
        PutLe<quint16>(b, a.number() ? 1 : 0);
    return b;
}

QByteArray ObjectBytes(const QByteArray& guid, const QByteArray& body)
{
    QByteArray o = guid;
    // The stored size counts the 24-byte object head (16-byte GUID plus this 8-byte size) as well
    // as the body.
    PutLe<quint64>(o, quint64(body.size()) + 24);
    return o + body;
}

}  // namespace

QByteArray AsfStringValue(const QString& text)
{
    QByteArray b;
    b.reserve(text.size() * 2);
    for (QChar c : text)
        PutLe<quint16>(b, c.unicode());
    return b;
}

QString AsfAttribute::text() const
{
    if (type == WmtType::String)
        return Utf16(value);
    if (type == WmtType::Dword || type == WmtType::Qword || type == WmtType::Word)
        return QString::number(number());
    return {};
}

// Picks the width from the value's length: a Qword needs 8 bytes; otherwise 4, 2 or 1 bytes are
// read, so a 4-byte Boolean and a Dword both use the 32-bit path, and an empty value gives 0.
quint64 AsfAttribute::number() const
{
    if (value.size() >= 8 && type == WmtType::Qword)
        return Le<quint64>(value, 0);
    if (value.size() >= 4)
        return Le<quint32>(value, 0);
    if (value.size() >= 2)
        return Le<quint16>(value, 0);
    return value.isEmpty() ? 0 : uchar(value[0]);
}

bool AsfHeader::Read(const QString& path)
{
    *this = AsfHeader();
    QFile file;
    if (!platform::OpenForReading(file, path))
        return false;
    const QByteArray head = file.read(30);
    if (head.size() != 30 || !head.startsWith(kHeaderGuid))
        return false;
    const quint64 size = Le<quint64>(head, 16);
    // The declared header size must cover the 30-byte head, fit inside the file and stay under
    // kMaxHeader before it is loaded whole.
    if (size < 30 || size > quint64(file.size()) || qint64(size) > kMaxHeader)
        return false;
    headerSize_ = qint64(size);
    headerReserved_ = head.mid(28, 2);
    // h starts with the 30 head bytes, so offsets into h are file offsets; this is why walk starts
    // at 30.
    const QByteArray h = head + file.read(headerSize_ - 30);
    if (h.size() != headerSize_)
        return false;
    const quint32 count = Le<quint32>(head, 24);

    // Walks the objects of [from, to); false when one of them is cut off or too small.
    auto walk = [](const QByteArray& h, qint64 from, qint64 to, quint32 limit, std::vector<Object>& out) {
        // Stops after limit objects or at to, whichever comes first; reaching to with fewer
        // objects than limit still returns true.
        for (quint32 n = 0; n < limit && from < to; ++n) {
            if (to - from < 24)
                return false;
            const quint64 objectSize = Le<quint64>(h, from + 16);
            if (objectSize < 24 || objectSize > quint64(to - from))
                return false;
            out.push_back({h.mid(from, 16), h.mid(from, qint64(objectSize))});
            from += qint64(objectSize);
        }
        return true;
    };
    if (!walk(h, 30, headerSize_, count, objects_))
        return false;

    // parseRecords captures base by reference, so each caller sets it before parsing to make
    // valueOffset a file offset.
    qint64 base = 0;  // file offset of the object being parsed
    auto addAttr = [&](AsfAttribute a) { attributes.push_back(std::move(a)); };
    // Parses the records of an extended content, metadata or metadata library object.
    auto parseRecords = [&](const QByteArray& o, AsfAttribute::Place place) {
        // Records begin after the 24-byte object head with a 16-bit record count; every field read
        // is bounds-checked first, and any short read makes the whole object count as damaged.
        qint64 p = 24;
        if (o.size() - p < 2)
            return false;
        const quint16 records = Le<quint16>(o, p);
        p += 2;
        for (quint16 r = 0; r < records; ++r) {
            AsfAttribute a;
            a.place = place;
            quint16 nameLength = 0, type = 0;
            quint32 valueLength = 0;
            // Extended content records carry a name length, name, type and 16-bit value length;
            // metadata records carry language, stream, name length, type and a 32-bit value length
            // before the name.
            if (place == AsfAttribute::ExtendedContent) {
                if (o.size() - p < 2)
                    return false;
                nameLength = Le<quint16>(o, p);
                p += 2;
                if (o.size() - p < qint64(nameLength) + 4)
                    return false;
                a.name = Utf16(o.mid(p, nameLength));
                p += nameLength;
                type = Le<quint16>(o, p);
                valueLength = Le<quint16>(o, p + 2);
                p += 4;
            } else {
                if (o.size() - p < 12)
                    return false;
                a.language = Le<quint16>(o, p);
                a.stream = Le<quint16>(o, p + 2);
                nameLength = Le<quint16>(o, p + 4);
                type = Le<quint16>(o, p + 6);
                valueLength = Le<quint32>(o, p + 8);
                p += 12;
                if (o.size() - p < nameLength)
                    return false;
                a.name = Utf16(o.mid(p, nameLength));
                p += nameLength;
            }
            if (quint64(o.size() - p) < valueLength)
                return false;
            a.type = FromFileType(type);
            a.value = o.mid(p, valueLength);
            a.valueOffset = base + p;
            p += valueLength;
            addAttr(std::move(a));
        }
        return true;
    };

    bool whole = true;
    qint64 at = 30;
    for (size_t i = 0; i < objects_.size(); ++i) {
        const QByteArray& o = objects_[i].raw;
        base = at;
        // A content description string whose length runs past the object stops parsing that
        // object; strings already found are kept, and empty strings produce no attribute.
        if (objects_[i].guid == kContentDescriptionGuid) {
            if (o.size() < 34) {
                whole = false;
            } else {
                qint64 p = 34;
                for (int k = 0; k < 5; ++k) {
                    const quint16 len = Le<quint16>(o, 24 + 2 * k);
                    if (o.size() - p < len) {
                        whole = false;
                        break;
                    }
                    if (len > 0) {
                        AsfAttribute a;
                        a.name = QLatin1String(kContentNames[k]);
                        a.place = AsfAttribute::ContentDescription;
                        a.value = o.mid(p, len);
                        a.valueOffset = base + p;
                        addAttr(std::move(a));
                    }
                    p += len;
                }
            }
        } else if (objects_[i].guid == kExtendedContentGuid) {
            whole = parseRecords(o, AsfAttribute::ExtendedContent) && whole;
        } else if (objects_[i].guid == kFilePropertiesGuid && o.size() >= 104) {
            // Preroll is scaled by 10,000 to match the duration's units before it is subtracted: a
            // duration of 50,000,000 with preroll 3,000 gives 20,000,000, and a preroll larger
            // than the duration gives 0.
            const quint64 duration = Le<quint64>(o, 64), preroll = Le<quint64>(o, 80);
            AsfAttribute a;
            a.place = AsfAttribute::Derived;
            a.name = QStringLiteral("Duration");
            a.type = WmtType::Qword;
            PutLe<quint64>(a.value, duration > preroll * 10000 ? duration - preroll * 10000 : 0);
            addAttr(a);
            a.name = QStringLiteral("FileSize");
            a.value.clear();
            PutLe<quint64>(a.value, Le<quint64>(o, 40));
            addAttr(a);
            a.name = QStringLiteral("Bitrate");
            a.type = WmtType::Dword;
            a.value.clear();
            PutLe<quint32>(a.value, Le<quint32>(o, 100));
            addAttr(a);
        } else if (objects_[i].guid == kHeaderExtensionGuid && extensionIndex_ < 0 && o.size() >= 46) {
            const quint32 dataSize = Le<quint32>(o, 42);
            if (dataSize > quint64(o.size() - 46)) {
                whole = false;
            } else {
                extensionIndex_ = int(i);
                extensionHead_ = o.mid(24, 18);
                std::vector<Object> inner;
                // Inner objects start 46 bytes into the extension object; their count is not
                // stored, so the walk is bounded only by dataSize.
                whole = walk(o, 46, 46 + qint64(dataSize), 0xFFFFFFFF, inner) && whole;
                extension_ = inner;
                qint64 innerAt = 46;
                for (const Object& e : extension_) {
                    base = at + innerAt;
                    if (e.guid == kMetadataGuid)
                        whole = parseRecords(e.raw, AsfAttribute::Metadata) && whole;
                    else if (e.guid == kMetadataLibraryGuid)
                        whole = parseRecords(e.raw, AsfAttribute::MetadataLibrary) && whole;
                    innerAt += e.raw.size();
                }
            }
        }
        at += o.size();
    }
    // Any damage found above marks the header read-only: Write returns false when it sees -2.
    if (!whole)
        extensionIndex_ = -2;  // a damaged header is read, never rewritten
    // A stable sort keeps file order within each place while grouping places in enum order, with
    // derived values first.
    std::stable_sort(attributes.begin(), attributes.end(),
                     [](const AsfAttribute& a, const AsfAttribute& b) { return a.place < b.place; });
    return true;
}

bool AsfHeader::Write(const QString& path) const
{
    // Refuses to write until Read has succeeded (headerSize_ stays 0 otherwise).
    if (headerSize_ == 0 || extensionIndex_ == -2)
        return false;
    // Where each attribute goes: the content description keeps its five texts, the extended content
    // object takes what its 16-bit fields can hold, the metadata library the rest.
    QByteArray contentSlots[5];
    bool contentUsed[5] = {};
    std::vector<const AsfAttribute*> extended, meta, library;
    for (const AsfAttribute& a : attributes) {
        if (a.place == AsfAttribute::Derived)
            continue;
        // Content description and extended content store lengths in 16 bits, so both the
        // terminated name and the value must fit in 65,535 bytes.
        const bool fits16 = a.value.size() <= 0xFFFF && Utf16z(a.name).size() <= 0xFFFF;
        // The first string attribute of each of the five names takes that slot; a second one of
        // the same name falls through to the lists below.
        if (a.place == AsfAttribute::ContentDescription && a.type == WmtType::String && fits16 && a.stream == 0) {
            int k = 0;
            while (k < 5 && a.name != QLatin1String(kContentNames[k]))
                ++k;
            if (k < 5 && !contentUsed[k]) {
                contentUsed[k] = true;
                contentSlots[k] = a.value;
                continue;
            }
        }
        // Each list is capped at 0xFFFF entries to match its 16-bit record count; an attribute
        // that no list can take aborts the save before anything is written.
        if ((a.place == AsfAttribute::ContentDescription || a.place == AsfAttribute::ExtendedContent) && fits16 &&
            a.stream == 0 && a.language == 0 && a.type != WmtType::Guid && extended.size() < 0xFFFF)
            extended.push_back(&a);
        else if (a.place == AsfAttribute::Metadata && a.language == 0 && a.type != WmtType::Guid && meta.size() < 0xFFFF)
            meta.push_back(&a);
        else if (library.size() < 0xFFFF)
            library.push_back(&a);
        else
            return false;
    }

    // Builds a metadata or metadata library body; only library records write the attribute's
    // language, and every Boolean uses the 2-byte form.
    auto records = [](const std::vector<const AsfAttribute*>& list, bool libraryKind) {
        QByteArray b;
        PutLe<quint16>(b, quint16(list.size()));
        for (const AsfAttribute* a : list) {
            const QByteArray name = Utf16z(a->name);
            const QByteArray value = StoredValue(*a, false);
            PutLe<quint16>(b, libraryKind ? a->language : 0);
            PutLe<quint16>(b, a->stream);
            PutLe<quint16>(b, quint16(name.size()));
            PutLe<quint16>(b, ToFileType(a->type));
            PutLe<quint32>(b, quint32(value.size()));
            b += name + value;
        }
        return b;
    };
    QByteArray contentBody;
    for (const QByteArray& s : contentSlots)
        PutLe<quint16>(contentBody, quint16(s.size()));
    for (const QByteArray& s : contentSlots)
        contentBody += s;
    QByteArray extendedBody;
    PutLe<quint16>(extendedBody, quint16(extended.size()));
    for (const AsfAttribute* a : extended) {
        const QByteArray name = Utf16z(a->name);
        const QByteArray value = StoredValue(*a, true);
        PutLe<quint16>(extendedBody, quint16(name.size()));
        extendedBody += name;
        PutLe<quint16>(extendedBody, ToFileType(a->type));
        PutLe<quint16>(extendedBody, quint16(value.size()));
        extendedBody += value;
    }

    // The header extension: other children kept as stored, the two metadata objects rebuilt.
    QByteArray extensionData;
    bool metaDone = false, libraryDone = false;
    // A rebuilt metadata object takes the place of the first stored one, later duplicates are
    // dropped, and an empty list drops the object altogether.
    for (const Object& e : extension_) {
        if (e.guid == kMetadataGuid) {
            if (!metaDone && !meta.empty())
                extensionData += ObjectBytes(kMetadataGuid, records(meta, false));
            metaDone = true;
        } else if (e.guid == kMetadataLibraryGuid) {
            if (!libraryDone && !library.empty())
                extensionData += ObjectBytes(kMetadataLibraryGuid, records(library, true));
            libraryDone = true;
        } else {
            extensionData += e.raw;
        }
    }
    if (!metaDone && !meta.empty())
        extensionData += ObjectBytes(kMetadataGuid, records(meta, false));
    if (!libraryDone && !library.empty())
        extensionData += ObjectBytes(kMetadataLibraryGuid, records(library, true));
    // With no parsed extension, a fresh 18-byte head is built from the reserved constant and two
    // fixed bytes, matching the 18 bytes Read keeps from an existing one.
    QByteArray extensionBody = extensionIndex_ >= 0 ? extensionHead_ : kHeaderExtensionReserved + QByteArray("\x06\x00", 2);
    PutLe<quint32>(extensionBody, quint32(extensionData.size()));
    extensionBody += extensionData;

    bool haveContent = false, haveExtended = false;
    const bool anyContent = std::any_of(std::begin(contentUsed), std::end(contentUsed), [](bool u) { return u; });
    std::vector<QByteArray> children;
    int fileProperties = -1;
    // Top-level objects keep their file order; the content description and extended content
    // objects are rebuilt at their first occurrence or dropped when nothing goes into them.
    for (size_t i = 0; i < objects_.size(); ++i) {
        const Object& o = objects_[i];
        if (o.guid == kContentDescriptionGuid) {
            if (!haveContent && anyContent)
                children.push_back(ObjectBytes(kContentDescriptionGuid, contentBody));
            haveContent = true;
        } else if (o.guid == kExtendedContentGuid) {
            if (!haveExtended && !extended.empty())
                children.push_back(ObjectBytes(kExtendedContentGuid, extendedBody));
            haveExtended = true;
        } else if (int(i) == extensionIndex_) {
            children.push_back(ObjectBytes(kHeaderExtensionGuid, extensionBody));
        } else {
            if (o.guid == kFilePropertiesGuid && o.raw.size() >= 104)
                fileProperties = int(children.size());
            children.push_back(o.raw);
        }
    }
    if (!haveContent && anyContent)
        children.push_back(ObjectBytes(kContentDescriptionGuid, contentBody));
    if (!haveExtended && !extended.empty())
        children.push_back(ObjectBytes(kExtendedContentGuid, extendedBody));
    // A new header extension is appended only when the file had none and some attribute needs one.
    if (extensionIndex_ < 0 && (!meta.empty() || !library.empty()))
        children.push_back(ObjectBytes(kHeaderExtensionGuid, extensionBody));

    QByteArray header = kHeaderGuid;
    qint64 total = 30;
    for (const QByteArray& c : children)
        total += c.size();
    PutLe<quint64>(header, quint64(total));
    PutLe<quint32>(header, quint32(children.size()));
    header += headerReserved_;
    QFile file;
    if (!platform::OpenForReading(file, path))
        return false;
    // The file size is patched into the copied file properties object: a 1,000,000-byte file with
    // a 5,000-byte header rebuilt to 5,400 bytes records 1,000,400.
    const qint64 newFileSize = file.size() - headerSize_ + total;
    for (size_t i = 0; i < children.size(); ++i) {
        if (int(i) == fileProperties)
            qToLittleEndian<quint64>(quint64(newFileSize), children[i].data() + 40);
        header += children[i];
    }
    platform::SafeRewrite rw(path);
    // The new header goes out first, followed by the file's bytes copied from the old header's
    // end; commit runs only when every earlier step succeeded.
    return rw.open() && rw.write(header) && rw.copyFrom(file.handle(), headerSize_, -1) && rw.commit();
}

// The path is kept even when Read fails, but open_ then blocks every edit and Flush.
bool AsfMetadataEditor::Open(const QString& path)
{
    path_ = path;
    open_ = header_.Read(path);
    return open_;
}

// Returns positions in the attribute list for one stream, or for all of them when stream is
// 0xFFFF.
std::vector<int> AsfMetadataEditor::Visible(quint16 stream) const
{
    std::vector<int> v;
    for (size_t i = 0; i < header_.attributes.size(); ++i)
        if (stream == 0xFFFF || header_.attributes[i].stream == stream)
            v.push_back(int(i));
    return v;
}

int AsfMetadataEditor::GetAttributeCountEx(quint16 stream) const { return int(Visible(stream).size()); }

const AsfAttribute* AsfMetadataEditor::GetAttributeByIndexEx(quint16 stream, int index) const
{
    const std::vector<int> v = Visible(stream);
    return index >= 0 && index < int(v.size()) ? &header_.attributes[size_t(v[size_t(index)])] : nullptr;
}

// The returned numbers are positions in the stream's visible list, the same numbering
// GetAttributeByIndexEx uses for that stream.
std::vector<int> AsfMetadataEditor::GetAttributeIndices(quint16 stream, const QString& name) const
{
    std::vector<int> found;
    const std::vector<int> v = Visible(stream);
    for (size_t i = 0; i < v.size(); ++i)
        if (header_.attributes[size_t(v[i])].name == name)
            found.push_back(int(i));
    return found;
}

// index counts over every attribute (stream 0xFFFF), so it matches the numbering of the per-stream
// calls only when they were given 0xFFFF.
bool AsfMetadataEditor::ModifyAttribute(int index, WmtType type, const QByteArray& value)
{
    const std::vector<int> v = Visible(0xFFFF);
    if (!open_ || index < 0 || index >= int(v.size()))
        return false;
    AsfAttribute& a = header_.attributes[size_t(v[size_t(index)])];
    if (a.place == AsfAttribute::Derived)
        return false;
    a.type = type;
    // A string value gets its two-byte terminator appended here, and valueOffset becomes -1
    // because the value no longer matches the file.
    a.value = type == WmtType::String ? value + QByteArray(2, '\0') : value;
    a.valueOffset = -1;
    return true;
}

// The new attribute goes to the end of the list; Write still places it by its place and by what
// its fields can hold.
bool AsfMetadataEditor::AddAttribute(const QString& name, WmtType type, const QByteArray& value)
{
    if (!open_)
        return false;
    AsfAttribute a;
    a.name = name;
    a.type = type;
    a.value = type == WmtType::String ? value + QByteArray(2, '\0') : value;
    a.place = AsfAttribute::ExtendedContent;
    for (const char* n : kContentNames)
        if (name == QLatin1String(n) && type == WmtType::String)
            a.place = AsfAttribute::ContentDescription;
    header_.attributes.push_back(a);
    return true;
}

bool AsfMetadataEditor::DeleteAttribute(int index)
{
    const std::vector<int> v = Visible(0xFFFF);
    if (!open_ || index < 0 || index >= int(v.size()) ||
        header_.attributes[size_t(v[size_t(index)])].place == AsfAttribute::Derived)
        return false;
    // Erasing shifts every later attribute down by one, so indices obtained before a delete must
    // be fetched again.
    header_.attributes.erase(header_.attributes.begin() + v[size_t(index)]);
    return true;
}

// Only the in-memory list is written; nothing reaches the file before Flush.
bool AsfMetadataEditor::Flush() { return open_ && header_.Write(path_); }

}  // namespace metadata
