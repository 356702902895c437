#include "metadata/mp4_tag.h"

#include "metadata/tag_access.h"

#include <QFile>
#include <QtEndian>

#include <limits>

namespace metadata {

namespace {

struct AtomHeader {
    qint64 start = 0;
    qint64 size = 0;        // the whole atom, header included
    qint64 headerSize = 8;  // 16 with a 64-bit size
    QByteArray id;
};

// LoadFromFile's results.
constexpr int kItemsRead = 0, kNoItemList = 1, kCannotOpen = 4, kWalkFailed = 5, kNotMp4 = 9;

constexpr quint32 kLargeSize = 1;  // the size field's mark for a 64-bit size behind the identifier
constexpr qint64 kHeaderSize = 8;
constexpr qint64 kLargeHeaderSize = 16;

// Reads the header at the file's position; false at the end of the file or for a size below its
// header (0, "to the end of the file", included), which ends every walk so that a damaged file
// never moves the position backwards.
bool ReadHeader(QFile& f, AtomHeader& h)
{
    h.start = f.pos();
    const QByteArray b = f.read(kHeaderSize);
    if (b.size() != kHeaderSize)
        return false;
    const quint32 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()));
    h.id = b.mid(4);
    h.headerSize = kHeaderSize;
    quint64 fullSize = size;
    if (size == kLargeSize) {
        const QByteArray large = f.read(8);
        if (large.size() != 8)
            return false;
        fullSize = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(large.constData()));
        h.headerSize = kLargeHeaderSize;
    }
    if (fullSize < quint64(h.headerSize) || fullSize > quint64(std::numeric_limits<qint64>::max() - h.start))
        return false;
    h.size = qint64(fullSize);
    return true;
}

// Bytes that may be read from the position without passing limit or the end of the file.
qint64 Available(QFile& f, qint64 limit) { return qMin(limit, f.size()) - f.pos(); }

// Finds the next atom with this id among the atoms that follow; leaves the position behind its header.
bool FindAtom(QFile& f, const char* id, AtomHeader& found)
{
    while (ReadHeader(f, found)) {
        if (found.id == id)
            return true;
        if (!f.seek(found.start + found.size) || f.pos() >= f.size())
            return false;
    }
    return false;
}

void ReadItem(QFile& f, TMP4Atom& atom)
{
    AtomHeader item;
    if (!ReadHeader(f, item)) {
        f.seek(f.size());
        return;
    }
    atom.AtomSize = quint32(item.size);
    atom.AtomID = item.id;
    const qint64 end = item.start + item.size;
    while (f.pos() < end) {
        AtomHeader child;
        if (!ReadHeader(f, child)) {
            f.seek(f.size());
            return;
        }
        const qint64 contentSize = qMin<qint64>(child.size - child.headerSize, Available(f, child.start + child.size));
        if (child.id == "mean" || child.id == "name") {
            QByteArray& content = child.id == "mean" ? atom.MeanAtom.Content : atom.NameAtom.Content;
            if (contentSize > 0)
                content = f.read(contentSize);
        } else if (child.id == "data") {
            auto data = std::make_unique<TMP4AtomData>();
            data->OwnerAtom = &atom;
            data->DataIndex = int(atom.DataAtoms.size());
            const QByteArray head = f.read(8);
            if (head.size() == 8) {
                data->DataType = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()));
                data->Locale = head.mid(4);
                if (contentSize > 8) {
                    data->PayloadPosition = f.pos();
                    data->Payload = f.read(contentSize - 8);
                }
            }
            atom.DataAtoms.push_back(std::move(data));
        }
        if (!f.seek(child.start + child.size))
            return;
    }
}

}  // namespace

void TMP4Tag::Clear()
{
    Atoms.clear();
    MetaVersion = 0;
    MetaFlags = QByteArray(3, 0);
}

int TMP4Tag::LoadFromFile(const QString& path)
{
    Clear();
    Loaded = false;
    SourceFile = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return kCannotOpen;
    AtomHeader h;
    if (!ReadHeader(f, h) || h.id != "ftyp")
        return kNotMp4;
    if (!f.seek(h.start + h.size))
        return kWalkFailed;
    AtomHeader moov, udta, meta, ilst;
    if (!FindAtom(f, "moov", moov) || !FindAtom(f, "udta", udta) || !FindAtom(f, "meta", meta))
        return kNoItemList;
    const QByteArray versionFlags = f.read(4);
    if (versionFlags.size() != 4)
        return kWalkFailed;
    MetaVersion = quint8(versionFlags[0]);
    MetaFlags = versionFlags.mid(1);
    if (!FindAtom(f, "ilst", ilst))
        return kNoItemList;
    const qint64 end = ilst.start + ilst.size;
    while (f.pos() < end && f.pos() < f.size()) {
        auto atom = std::make_unique<TMP4Atom>();
        atom->OwnerTag = this;
        atom->AtomIndex = int(Atoms.size());
        const qint64 before = f.pos();
        ReadItem(f, *atom);
        Atoms.push_back(std::move(atom));
        if (f.pos() <= before)
            break;
    }
    Loaded = true;
    return kItemsRead;
}

bool SameAtomID(const QByteArray& id, const QString& text)
{
    if (id.size() < 4 || text.size() < 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (uchar(id[i]) != text[i].unicode())
            return false;
    return true;
}

QStringList MP4TextItems(const TMP4Tag& tag)
{
    static const std::pair<const char*, const char*> kText[] = {
        {"\xA9nam", "Title"}, {"\xA9" "ART", "Artist"}, {"\xA9" "alb", "Album"}, {"aART", "AlbumArtist"},
        {"\xA9" "day", "Date"}, {"\xA9gen", "Genre"}, {"\xA9" "cmt", "Comment"}, {"\xA9wrt", "Composer"},
        {"\xA9too", "Tool"}, {"\xA9lyr", "Lyrics"}};
    QStringList out;
    for (const auto& atom : tag.Atoms) {
        if (atom->DataAtoms.empty())
            continue;
        const TMP4AtomData& data = *atom->DataAtoms.front();
        const QByteArray& p = data.Payload;
        const uchar* b = reinterpret_cast<const uchar*>(p.constData());
        for (const auto& [id, key] : kText)
            if (atom->AtomID == id && (data.DataType & 0xFFFFFF) == 1)
                out << QLatin1String(key) + u'=' + QString::fromUtf8(p);
        if ((atom->AtomID == "trkn" || atom->AtomID == "disk") && p.size() >= 6) {
            const quint16 n = qFromBigEndian<quint16>(b + 2), total = qFromBigEndian<quint16>(b + 4);
            QString v = QString::number(n);
            if (total > 0)
                v += u'/' + QString::number(total);
            out << (atom->AtomID == "trkn" ? QStringLiteral("Track=") : QStringLiteral("Disc=")) + v;
        }
        if (atom->AtomID == "gnre" && p.size() >= 2) {
            // The ID3v1 genre number plus one.
            const QString genre = GenreName(int(qFromBigEndian<quint16>(b)) - 1);
            if (!genre.isEmpty())
                out << QStringLiteral("Genre=") + genre;
        }
        if (atom->AtomID == "----" && atom->NameAtom.Content.size() > 4 && (data.DataType & 0xFFFFFF) == 1)
            out << QString::fromUtf8(atom->NameAtom.Content.mid(4)) + u'=' + QString::fromUtf8(p);
    }
    return out;
}

TMP4Tag& GlobalMP4Tag()
{
    static TMP4Tag instance;
    return instance;
}

}  // namespace metadata
