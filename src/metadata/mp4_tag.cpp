/*
 * Reads and writes the MP4 item list. LoadFromFile uses the file position as its cursor: it checks
 * that the first atom is "ftyp", then walks down to "moov" > "udta" > "meta" > "ilst" and turns
 * each item into a TMP4Atom with its data, mean and name children. MP4TextItems turns those atoms
 * into Key=value strings. WriteMP4Fields reads the whole "moov" into memory and finds or makes
 * udta, meta and ilst in it. It rebuilds the item list with the edited items, splices each level
 * back into its parent with the sizes rewritten, and shifts chunk offsets by the growth. It then
 * streams the file through SafeRewrite.
 */
#include "metadata/mp4_tag.h"

#include "metadata/tag_access.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace metadata {

namespace {

// Where an atom stands: a file offset while reading, or an offset inside an in-memory buffer while
// writing. end() is the first byte after the atom.
struct AtomHeader {
    qint64 start = 0;
    qint64 size = 0;        // the whole atom, header included
    qint64 headerSize = 8;  // 16 with a 64-bit size
    QByteArray id;
    qint64 end() const { return start + size; }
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
    // start is taken before the read, so a caller can always seek to start + size to reach the
    // atom's end, whether the header is 8 or 16 bytes.
    h.start = f.pos();
    const QByteArray b = f.read(kHeaderSize);
    if (b.size() != kHeaderSize)
        return false;
    const quint32 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()));
    h.id = b.mid(4);
    h.headerSize = kHeaderSize;
    quint64 fullSize = size;
    // Example: the size bytes 00 00 00 01 and the id, followed by an 8-byte size of 4294967312,
    // give that size and a 16-byte header.
    if (size == kLargeSize) {
        const QByteArray large = f.read(8);
        if (large.size() != 8)
            return false;
        fullSize = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(large.constData()));
        h.headerSize = kLargeHeaderSize;
    }
    // The upper bound keeps start + size from overflowing qint64. A size that runs past the end of
    // the file still passes here; the readers cap their reads at the file's size.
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
    // Only siblings are skipped, by seeking to each atom's end, and the walk has no bound at a
    // parent's end. A search that starts right after a parent's header therefore begins at that
    // parent's first child.
    while (ReadHeader(f, found)) {
        if (found.id == id)
            return true;
        // An atom that ends at or past the end of the file stops the search after its id has been
        // tested.
        if (!f.seek(found.start + found.size) || f.pos() >= f.size())
            return false;
    }
    return false;
}

// Reads the item at the position: its header, then its children up to the item's end. It keeps the
// content of "mean" and "name" and makes one TMP4AtomData per "data" child. A header that cannot
// be read moves the position to the end of the file, which stops LoadFromFile's loop.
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
        // Capped by what is left before the child's end and before the file's end. Example: a
        // child of 40 bytes with 20 bytes of the file left after its header reads 20 bytes.
        const qint64 contentSize = qMin<qint64>(child.size - child.headerSize, Available(f, child.start + child.size));
        if (child.id == "mean" || child.id == "name") {
            QByteArray& content = child.id == "mean" ? atom.MeanAtom.Content : atom.NameAtom.Content;
            if (contentSize > 0)
                content = f.read(contentSize);
        } else if (child.id == "data") {
            auto data = std::make_unique<TMP4AtomData>();
            data->OwnerAtom = &atom;
            data->DataIndex = int(atom.DataAtoms.size());
            // A data child's content starts with a 4-byte type word and a 4-byte locale, and the
            // payload follows. A 24-byte data child therefore holds 8 payload bytes.
            const QByteArray head = f.read(8);
            if (head.size() == 8) {
                // The whole first word is kept. The readers mask it with 0xFFFFFF.
                data->DataType = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()));
                data->Locale = head.mid(4);
                if (contentSize > 8) {
                    data->PayloadPosition = f.pos();
                    data->Payload = f.read(contentSize - 8);
                }
            }
            atom.DataAtoms.push_back(std::move(data));
        }
        // Seeking to the child's recorded end, rather than to where the reads stopped, keeps the
        // walk aligned when the content was short or partly skipped.
        if (!f.seek(child.start + child.size))
            return;
    }
}

}  // namespace

// Leaves SourceFile and Loaded as they are; LoadFromFile sets both itself.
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
    QFile f;
    if (!platform::OpenForReading(f, path))
        return kCannotOpen;
    AtomHeader h;
    // Only the first atom is tested for "ftyp".
    if (!ReadHeader(f, h) || h.id != "ftyp")
        return kNotMp4;
    if (!f.seek(h.start + h.size))
        return kWalkFailed;
    AtomHeader moov, udta, meta, ilst;
    // Each search starts at the first child of the atom found before it.
    if (!FindAtom(f, "moov", moov) || !FindAtom(f, "udta", udta) || !FindAtom(f, "meta", meta))
        return kNoItemList;
    // "meta" is read here as a full atom: a version byte and three flag bytes come before its
    // children.
    const QByteArray versionFlags = f.read(4);
    if (versionFlags.size() != 4)
        return kWalkFailed;
    MetaVersion = quint8(versionFlags[0]);
    MetaFlags = versionFlags.mid(1);
    if (!FindAtom(f, "ilst", ilst))
        return kNoItemList;
    const qint64 end = ilst.start + ilst.size;
    // Besides the list's end and the file's end, the loop also stops when an item did not move the
    // position. An item whose header failed still leaves an atom with an empty id in Atoms, and
    // Loaded is still set.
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
    // Literals whose next letter is a hex digit are split after "\xA9" so the escape ends there;
    // "\xA9ART" would be read as one longer hex escape.
    static const std::pair<const char*, const char*> kText[] = {
        {"\xA9nam", "Title"}, {"\xA9" "ART", "Artist"}, {"\xA9" "alb", "Album"}, {"aART", "AlbumArtist"},
        {"\xA9" "day", "Date"}, {"\xA9gen", "Genre"}, {"\xA9" "cmt", "Comment"}, {"\xA9wrt", "Composer"},
        {"\xA9too", "Tool"}, {"\xA9lyr", "Lyrics"}};
    QStringList out;
    for (const auto& atom : tag.Atoms) {
        if (atom->DataAtoms.empty())
            continue;
        // Only the first data atom of each item is read.
        const TMP4AtomData& data = *atom->DataAtoms.front();
        const QByteArray& p = data.Payload;
        const uchar* b = reinterpret_cast<const uchar*>(p.constData());
        // Text ids match only when the masked type is 1 (UTF-8). The ids in the table are
        // distinct, so an item adds at most one line from it.
        for (const auto& [id, key] : kText)
            if (atom->AtomID == id && (data.DataType & 0xFFFFFF) == 1)
                out << QLatin1String(key) + u'=' + QString::fromUtf8(p);
        if ((atom->AtomID == "trkn" || atom->AtomID == "disk") && p.size() >= 6) {
            // After 2 skipped bytes come the number and the total as big-endian 16-bit values.
            // Example: 00 00 00 05 00 0C gives "Track=5/12", and a total of 0 gives "Track=5".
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
        // The first 4 bytes of the name's content are skipped and the rest is the key, so a key of
        // at least one character is needed.
        if (atom->AtomID == "----" && atom->NameAtom.Content.size() > 4 && (data.DataType & 0xFFFFFF) == 1)
            out << QString::fromUtf8(atom->NameAtom.Content.mid(4)) + u'=' + QString::fromUtf8(p);
    }
    return out;
}

TMP4Tag& GlobalMP4Tag()
{
    // A function-local static, made once on the first call and shared by every caller.
    static TMP4Tag instance;
    return instance;
}

namespace {

// The atoms one after another in data from `from` to `to`; false when one does not fit.
bool Children(const QByteArray& data, qint64 from, qint64 to, std::vector<AtomHeader>& out)
{
    out.clear();
    const auto* b = reinterpret_cast<const uchar*>(data.constData());
    // Stops when fewer than 8 bytes are left. Such trailing bytes are neither an atom nor an
    // error.
    while (to - from >= kHeaderSize) {
        AtomHeader s;
        s.start = from;
        s.id = data.mid(from + 4, 4);
        quint64 size = qFromBigEndian<quint32>(b + from);
        if (size == kLargeSize) {
            if (to - from < kLargeHeaderSize)
                return false;
            size = qFromBigEndian<quint64>(b + from + 8);
            s.headerSize = kLargeHeaderSize;
        }
        // A size below its header, or one that runs past `to`, fails the whole list. Every header
        // that is returned therefore lies inside [from, to).
        if (size < quint64(s.headerSize) || size > quint64(to - from))
            return false;
        s.size = qint64(size);
        out.push_back(s);
        from = s.end();
    }
    return true;
}

const AtomHeader* Find(const std::vector<AtomHeader>& atoms, const char* id)
{
    // The first match is returned. The pointer goes into the vector and is valid only until that
    // vector is changed.
    for (const AtomHeader& s : atoms)
        if (s.id == id)
            return &s;
    return nullptr;
}

// The child atom of that id inside atom, which the atom is made to hold: itself, or an empty
// one to be appended (start at the atom's end, size 0).
struct Child {
    AtomHeader at;  // where it stands in atom; a made one has a short header
    QByteArray bytes;
};
// For a missing child, at.start is atom.size() and at.size is 0, so the later Spliced call appends
// made at the parent's end. at keeps the 8-byte header that MakeAtom writes. Example: an 8-byte
// udta with no meta gives a made meta at start 8, size 0.
bool FindChild(const QByteArray& atom, qint64 contentStart, const char* id, const QByteArray& made, Child& c)
{
    std::vector<AtomHeader> kids;
    if (!Children(atom, contentStart, atom.size(), kids))
        return false;
    c = Child();
    if (const AtomHeader* s = Find(kids, id)) {
        c.at = *s;
        c.bytes = atom.mid(s->start, s->size);
    } else {
        c.at.start = atom.size();
        c.at.size = 0;
        c.bytes = made;
    }
    return true;
}

QByteArray BigEndian32(quint32 v)
{
    QByteArray out(4, 0);
    qToBigEndian(v, out.data());
    return out;
}

QByteArray MakeAtom(const char* id, const QByteArray& content)
{
    // Always writes a 32-bit size. Content of 16 bytes gives a 24-byte atom whose size bytes are
    // 00 00 00 18.
    return BigEndian32(quint32(kHeaderSize + content.size())) + QByteArray(id, 4) + content;
}

// The atom with child [at, at + length) replaced by child (length 0: inserted), its size made right.
QByteArray Spliced(const QByteArray& atom, qint64 header, qint64 at, qint64 length, const QByteArray& child)
{
    // Only the parent's own size field is rewritten; the caller fixes each grandparent by splicing
    // level by level. Example: a 100-byte atom whose child at 40, 20 bytes long, is replaced by 30
    // bytes becomes 110 bytes, and its size says 110.
    QByteArray out = atom.left(at) + child + atom.mid(at + length);
    // A 64-bit header keeps its 32-bit mark of 1 and gets the size at offset 8.
    if (header == kLargeHeaderSize)
        qToBigEndian<quint64>(quint64(out.size()), out.data() + 8);
    else
        qToBigEndian<quint32>(quint32(out.size()), out.data());
    return out;
}

constexpr quint32 kUtf8Type = 1;
constexpr qint64 kDataHead = 8;  // type and locale words before a data atom's payload

// The payload and type of an item's first data atom.
bool FirstData(const QByteArray& ilst, const AtomHeader& item, quint32& type, QByteArray& payload)
{
    std::vector<AtomHeader> kids;
    if (!Children(ilst, item.start + item.headerSize, item.end(), kids))
        return false;
    const AtomHeader* data = Find(kids, "data");
    // A data atom too short for its type and locale words counts as having no data.
    if (!data || data->size - data->headerSize < kDataHead)
        return false;
    const qint64 at = data->start + data->headerSize;
    type = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(ilst.constData()) + at) & 0xFFFFFF;
    // The payload runs to the data atom's end, behind the type and locale words.
    payload = ilst.mid(at + kDataHead, data->end() - at - kDataHead);
    return true;
}

struct TrackNumber {
    quint16 number = 0, total = 0;
    bool operator==(const TrackNumber&) const = default;
};

// "5" or "5/12"; false for any other text.
bool ParseTrack(const QString& text, TrackNumber& t)
{
    // Example: " 5 / 12 " gives 5 and 12 once the parts are trimmed. "5/", "" and "1/2/3" fail.
    const QStringList parts = text.split(u'/');
    if (parts.size() > 2)
        return false;
    bool ok = false;
    const uint n = parts[0].trimmed().toUInt(&ok);
    uint total = 0;
    if (ok && parts.size() == 2)
        total = parts[1].trimmed().toUInt(&ok);
    // Values above 65535 fail because they are stored in 16 bits.
    if (!ok || n > 0xFFFF || total > 0xFFFF)
        return false;
    t = {quint16(n), quint16(total)};
    return true;
}

// One edited item: the id and what it is to hold (empty: no item).
struct ItemEdit {
    // Points at a string literal; only its first 4 bytes are used as an atom id.
    const char* id;
    QByteArray atom;  // the replacement, empty to remove
    // True for the "trkn" numbers, false for UTF-8 text.
    bool track;
    QString text;
    TrackNumber number;
    // Set by RebuildItems. Only changed edits replace, remove or add items.
    bool changed = false;
};

// The item list's content with the edited items replaced; false when it cannot be read.
bool RebuildItems(const QByteArray& ilst, qint64 from, qint64 to, std::vector<ItemEdit>& edits, QByteArray& out)
{
    std::vector<AtomHeader> items;
    if (!Children(ilst, from, to, items))
        return false;
    for (ItemEdit& e : edits) {
        const AtomHeader* item = Find(items, e.id);
        quint32 type = 0;
        QByteArray payload;
        const bool has = item && FirstData(ilst, *item, type, payload);
        // A track item counts as changed when it is present and its data is unreadable, or
        // differs, or the text is empty (a removal). With no item, it is changed only when there
        // is text. Example: a stored 5/12 with the text "5/12" is unchanged.
        if (e.track) {
            TrackNumber now;
            if (has && payload.size() >= 6) {
                const auto* p = reinterpret_cast<const uchar*>(payload.constData());
                now = {qFromBigEndian<quint16>(p + 2), qFromBigEndian<quint16>(p + 4)};
            }
            e.changed = item ? !(has && now == e.number) || e.text.isEmpty() : !e.text.isEmpty();
        } else {
            // With readable UTF-8 data, only a different text changes the item, and an empty text
            // counts as different from a non-empty one. A missing item, or one with data of
            // another type, is changed whenever it exists or the text is not empty.
            e.changed = has && type == kUtf8Type ? QString::fromUtf8(payload) != e.text : item || !e.text.isEmpty();
        }
    }
    out.clear();
    // A changed edit's atom goes in the place of the first item with its id, and later items with
    // that id are dropped. An empty atom, meaning a removal, writes nothing there.
    std::vector<bool> placed(edits.size());
    for (const AtomHeader& item : items) {
        bool copy = true;
        for (size_t i = 0; i < edits.size(); ++i) {
            if (item.id != edits[i].id || !edits[i].changed)
                continue;
            copy = false;
            if (!placed[i])
                out += edits[i].atom;  // in the place of the first, the others go
            placed[i] = true;
        }
        if (copy)
            out += ilst.mid(item.start, item.size);
    }
    // Keeps the bytes between the last item and the list's end, fewer than 8, which Children
    // skipped. With no items, this is everything from `from` to `to`.
    out += ilst.mid(items.empty() ? from : items.back().end(), to - (items.empty() ? from : items.back().end()));
    // Edits whose id had no item are appended after those bytes.
    for (size_t i = 0; i < edits.size(); ++i)
        if (edits[i].changed && !placed[i])
            out += edits[i].atom;
    return true;
}

// Moves the chunk offsets at or behind `from` by delta in every track's stco or co64.
bool MoveChunkOffsets(QByteArray& moov, qint64 header, qint64 from, qint64 delta)
{
    std::vector<AtomHeader> traks, mdia, minf, stbl, tables;
    if (!Children(moov, header, moov.size(), traks))
        return false;
    auto* b = reinterpret_cast<uchar*>(moov.data());
    for (const AtomHeader& trak : traks) {
        if (trak.id != "trak")
            continue;
        const AtomHeader *a = nullptr, *m = nullptr, *s = nullptr;
        // A trak that lacks mdia, minf or stbl, or holds an atom that does not fit, fails the
        // whole move, and WriteMP4Fields then writes nothing.
        if (!Children(moov, trak.start + trak.headerSize, trak.end(), mdia) || !(a = Find(mdia, "mdia"))
            || !Children(moov, a->start + a->headerSize, a->end(), minf) || !(m = Find(minf, "minf"))
            || !Children(moov, m->start + m->headerSize, m->end(), stbl) || !(s = Find(stbl, "stbl"))
            || !Children(moov, s->start + s->headerSize, s->end(), tables))
            return false;
        for (const AtomHeader& t : tables) {
            const bool wide = t.id == "co64";
            if (t.id != "stco" && !wide)
                continue;
            // The table's content starts with 4 bytes the code skips and a 4-byte entry count. at
            // is the first entry, and the count is read just before it.
            const qint64 at = t.start + t.headerSize + 8, width = wide ? 8 : 4;
            if (t.size - t.headerSize < 8)
                return false;
            const quint32 count = qFromBigEndian<quint32>(b + at - 4);
            // Every entry must lie inside the table.
            if (quint64(count) * width > quint64(t.end() - at))
                return false;
            for (quint32 k = 0; k < count; ++k) {
                uchar* p = b + at + qint64(k) * width;
                const quint64 offset = wide ? qFromBigEndian<quint64>(p) : qFromBigEndian<quint32>(p);
                // Only offsets at or after from, the old end of moov, point at bytes that move.
                // Example: moov ends at 5000 and grows by 120, so an offset of 8000 becomes 8120
                // and one of 48 stays.
                if (qint64(offset) < from)
                    continue;
                const quint64 moved = quint64(qint64(offset) + delta);
                if (wide)
                    qToBigEndian<quint64>(moved, p);
                else if (moved > std::numeric_limits<quint32>::max())
                    return false;
                else
                    qToBigEndian<quint32>(quint32(moved), p);
            }
        }
    }
    return true;
}

// The handler an item list's "meta" carries: metadata of the "mdir" kind.
QByteArray ItemListHandler()
{
    // 25 bytes of content (8 zero bytes, "mdirappl", 9 zero bytes) make a 33-byte atom.
    return MakeAtom("hdlr", QByteArray(8, 0) + "mdirappl" + QByteArray(9, 0));
}

// A "moov" is read whole; one larger than this is no audio file's.
constexpr qint64 kMaxMoovSize = 256 << 20;

}  // namespace

bool WriteMP4Fields(const QString& path, const TStreamInfo& info)
{
    // Every replacement atom is built before the file is opened, so a track text that does not
    // parse fails without touching it. An empty text leaves atom empty, which means removal.
    std::vector<ItemEdit> edits{{"\xA9"
                                 "ART",
                                 {},
                                 false,
                                 info.Artist,
                                 {}},
                                {"\xA9nam", {}, false, info.Title, {}},
                                {"\xA9"
                                 "alb",
                                 {},
                                 false,
                                 info.Album,
                                 {}},
                                {"trkn", {}, true, info.Track.trimmed(), {}}};
    for (ItemEdit& e : edits) {
        if (e.text.isEmpty())
            continue;
        QByteArray data;
        if (!e.track) {
            // Type word 1, a locale of four zero bytes, then the UTF-8 text.
            data = BigEndian32(kUtf8Type) + QByteArray(4, 0) + e.text.toUtf8();
        } else {
            if (!ParseTrack(e.text, e.number))
                return false;
            // Example: 5/12 gives 00 00 00 05 00 0C 00 00, after a type and locale word that are
            // all zero.
            QByteArray n(8, 0);
            qToBigEndian<quint16>(e.number.number, n.data() + 2);
            qToBigEndian<quint16>(e.number.total, n.data() + 4);
            data = QByteArray(8, 0) + n;
        }
        // Example: "\xA9nam" holding "Hi" gives an 18-byte data atom inside a 26-byte item.
        e.atom = MakeAtom(e.id, MakeAtom("data", data));
    }

    QFile f;
    if (!platform::OpenForReading(f, path))
        return false;
    AtomHeader h, moov;
    if (!ReadHeader(f, h) || h.id != "ftyp")
        return false;
    bool found = false;
    // Walks the top-level atoms from offset 0. Any "moof" fails the write, and the first "moov" is
    // the one used.
    for (f.seek(0); ReadHeader(f, h); f.seek(h.end())) {
        if (h.id == "moof")
            return false;  // fragments carry offsets of their own
        if (h.id == "moov" && !found) {
            moov = h;
            found = true;
        }
        if (h.end() >= f.size())
            break;
    }
    // moov is read whole, so larger ones are refused.
    if (!found || moov.size > kMaxMoovSize || !f.seek(moov.start))
        return false;
    const QByteArray m = f.read(moov.size);
    if (m.size() != moov.size)
        return false;

    Child udta, meta, ilst;
    // A made meta gets four zero bytes of version and flags and the item list handler, so it is
    // laid out as a full atom.
    if (!FindChild(m, moov.headerSize, "udta", MakeAtom("udta", {}), udta)
        || !FindChild(udta.bytes, udta.at.headerSize, "meta", MakeAtom("meta", QByteArray(4, 0) + ItemListHandler()),
                      meta))
        return false;
    // a QuickTime "meta" has no version word: its handler follows the header
    const QByteArray& me = meta.bytes;
    // In a meta with a version word, the 4 bytes at header + 4 are the handler's size rather than
    // its id, so the children start 4 bytes later. A made meta takes that path.
    const qint64 meStart = meta.at.headerSize + (me.mid(meta.at.headerSize + 4, 4) == "hdlr" ? 0 : 4);
    if (!FindChild(me, meStart, "ilst", MakeAtom("ilst", {}), ilst))
        return false;

    QByteArray items;
    if (!RebuildItems(ilst.bytes, ilst.at.headerSize, ilst.bytes.size(), edits, items))
        return false;
    // Nothing changed: the file is left unwritten and the call succeeds.
    if (std::none_of(edits.begin(), edits.end(), [](const ItemEdit& e) { return e.changed; }))
        return true;
    // Splices from the inside out. Each new level replaces its old range in its parent, or is
    // appended when it was made (length 0), and each parent's size is rewritten.
    const QByteArray newIl
        = Spliced(ilst.bytes, ilst.at.headerSize, ilst.at.headerSize, ilst.bytes.size() - ilst.at.headerSize, items);
    const QByteArray newMe = Spliced(me, meta.at.headerSize, ilst.at.start, ilst.at.size, newIl);
    const QByteArray newU = Spliced(udta.bytes, udta.at.headerSize, meta.at.start, meta.at.size, newMe);
    QByteArray newM = Spliced(m, moov.headerSize, udta.at.start, udta.at.size, newU);
    const qint64 delta = newM.size() - m.size();
    // Offsets are compared against the old end of moov, where the bytes that follow it used to
    // start.
    if (delta != 0 && !MoveChunkOffsets(newM, moov.headerSize, moov.end(), delta))
        return false;

    platform::SafeRewrite rw(path);
    // Copies the bytes before moov, writes the new moov, then copies from the old moov's end. Any
    // step that fails returns false before commit.
    return rw.open() && rw.copyFrom(f.handle(), 0, moov.start) && rw.write(newM)
        && rw.copyFrom(f.handle(), moov.end(), -1) && rw.commit();
}

}  // namespace metadata
