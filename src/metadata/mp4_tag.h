#pragma once
// TMP4Tag: the item list ("moov" > "udta" > "meta" > "ilst") of MP4 files, every item with its
// "data", "mean" and "name" atoms, for covers and for the text items of ".m4a" files.
#include "metadata/track_info.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace metadata {

class TMP4Tag;
class TMP4Atom;

struct TMP4Atommean {
    QByteArray Content;  // the sub-atom's content after its 8-byte header
};
struct TMP4Atomname {
    QByteArray Content;
};

class TMP4AtomData {
public:
    QByteArray Payload;      // bytes after the data atom's 16-byte head
    quint32 DataType = 0;    // 1 UTF-8 text, 13 JPEG, 14 PNG, 0 or 21 numbers...
    QByteArray Locale;       // 4 bytes as stored
    qint64 PayloadPosition = -1;  // file offset of Payload
    TMP4Atom* OwnerAtom = nullptr;
    int DataIndex = 0;
};

class TMP4Atom {
public:
    QByteArray AtomID;       // 4 bytes, e.g. "covr", "----" or "\xA9nam"
    quint32 AtomSize = 0;
    TMP4Atommean MeanAtom;
    TMP4Atomname NameAtom;
    std::vector<std::unique_ptr<TMP4AtomData>> DataAtoms;
    TMP4Tag* OwnerTag = nullptr;
    int AtomIndex = 0;
};

class TMP4Tag {
public:
    QString SourceFile;
    bool Loaded = false;
    std::vector<std::unique_ptr<TMP4Atom>> Atoms;
    quint8 MetaVersion = 0;
    QByteArray MetaFlags = QByteArray(3, 0);

    // 0 items read; 1 no "ilst"; 4 the file could not be opened; 5 a failure while walking the
    // atoms; 9 the first atom is not "ftyp".
    int LoadFromFile(const QString& path);
    int Count() const { return int(Atoms.size()); }
    void Clear();
};

// True when the 4 bytes equal the first four characters of text (each byte against the
// character's code, so "\u00A9" matches the byte A9).
bool SameAtomID(const QByteArray& id, const QString& text);

// The text items of a loaded tag as Key=value strings: Title, Artist, Album, AlbumArtist, Date,
// Genre, Track (n or n/total), Disc, Comment, Composer, Tool, Lyrics; freeform items by their name.
QStringList MP4TextItems(const TMP4Tag& tag);

// The shared reader of covers.
TMP4Tag& GlobalMP4Tag();

// Writes Artist, Title, Album and Track into the item list ("\xA9ART", "\xA9nam", "\xA9alb",
// "trkn"): a changed field replaces its item, an emptied one removes it, every other item stays as
// stored; an item list and its parents are made where the file has none. Chunk offsets that point
// behind the "moov" follow its growth. The file is rewritten safely; false leaves it as it was
// (also for a fragmented file, and for a track text that is not a number).
bool WriteMP4Fields(const QString& path, const TStreamInfo& info);

}  // namespace metadata
