#pragma once
// TFLACfile: the metadata blocks of a FLAC file. A changed VORBIS_COMMENT block is written back in
// place when nothing else has to move (the block and a PADDING block right behind it are one
// region), otherwise the file is rewritten safely with the padding taking up the difference.
#include "metadata/flac_picture.h"
#include "metadata/vorbis_comment.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace metadata {

struct TBlockEntry {
    quint8 Kind = 0;       // block type without the last-block flag
    qint64 Position = 0;   // offset of the 4-byte header
    quint32 Size = 0;      // header plus body
};
using TBlockTable = std::vector<TBlockEntry>;

// A PICTURE block of the file: the picture's fields and where its data lies.
struct TPictureTag : TFlacPicture {
    qint64 DataPosition = 0;  // offset of the picture data in the file
    int BlockIndex = 0;
};
using TPictureTable = std::vector<TPictureTag>;

class TFLACfile {
public:
    enum BlockType : quint8 { StreamInfo = 0, Padding = 1, VorbisComment = 4, CueSheetBlock = 5, Picture = 6 };

    QString FileName;
    qint64 FileSize = 0;
    qint64 ID3v2Size = 0;  // a leading ID3v2 tag in front of "fLaC", skipped and kept
    qint32 Channels = 0, SampleRate = 0, BitsPerSample = 0;
    qint64 Samples = 0;
    double Duration = 0;
    QString Title, Artist, Album, Track, Date, Genre, Comment;
    // Every other comment as stored, joined by U+0000: a view for display and lyrics. A save keeps
    // those comments as they are stored, whatever this text holds.
    QString Extras;
    QString Vendor;
    // The CUESHEET comment as stored, and the CUESHEET block's tracks as sheet text (its FILE names
    // the file itself); each empty when the file has none.
    QString CueSheet, CueSheetTracks;
    TBlockTable Blocks;
    TPictureTable Pictures;

    void Reset() { *this = TFLACfile(); }
    // True when the file (behind a leading ID3v2 tag, if any) begins with "fLaC" and its blocks
    // could be walked; a file that cannot be opened reads false. The comments of every
    // VORBIS_COMMENT block are read as one list, the first block's vendor with them.
    bool ReadFromFile(const QString& path);
    bool Valid() const;
    // Writes the fields changed since the last read into that file (an edited field replaces every
    // comment of its name); every other comment and the vendor stay as stored, and the comments
    // of further VORBIS_COMMENT blocks join the first one. False leaves the file as it was.
    bool SaveToFile();
    // Copies picture index's data into data; false when there is no such picture or on a file error.
    bool GetPicture(int index, QByteArray& data, TFlacPicture& picture) const;

    static constexpr int kFieldCount = 7;

private:
    std::array<QString, kFieldCount> FieldValues() const;
    bool Rewrite(const QByteArray& body) const;

    VorbisCommentList comments_;               // the comments as stored
    std::array<QString, kFieldCount> read_{};  // FieldValues() as last read
};

// The shared reader of track information, covers and lyrics.
TFLACfile& GlobalFLACfile();

}  // namespace metadata
