#pragma once
// TFLACfile: the metadata blocks of a FLAC file; a changed VORBIS_COMMENT block is written back with
// as little file movement as possible (in place, through the PADDING block, or by a safe rewrite).
#include <QByteArray>
#include <QString>

#include <vector>

namespace metadata {

struct TBlockEntry {
    quint8 Kind = 0;       // block type without the last-block flag
    qint64 Position = 0;   // offset of the 4-byte header
    quint32 Size = 0;      // header plus body
};
using TBlockTable = std::vector<TBlockEntry>;

struct TPictureTag {
    quint32 PictureType = 0;
    QByteArray MIME;
    QString Description;
    quint32 Width = 0, Height = 0, ColorDepth = 0, Colors = 0, DataLength = 0;
    qint64 DataPosition = 0;  // offset of the picture data in the file
    int BlockIndex = 0;
};
using TPictureTable = std::vector<TPictureTag>;

struct TFLACPictureSize {
    quint32 Width = 0, Height = 0, ColorDepth = 0, Colors = 0;
};

class TFLACfile {
public:
    enum BlockType : quint8 { StreamInfo = 0, Padding = 1, VorbisComment = 4, Picture = 6 };

    QString FileName;
    qint64 FileSize = 0;
    qint32 Channels = 0, SampleRate = 0, BitsPerSample = 0;
    qint64 Samples = 0;
    double Duration = 0;
    QString Title, Artist, Album, Track, Date, Genre, Comment;
    QString Extras;  // whole comments joined by U+0000
    QString Vendor;
    TBlockTable Blocks;
    TPictureTable Pictures;

    void Reset() { *this = TFLACfile(); }
    // True when the file begins with "fLaC" and its blocks could be walked; a file that cannot be
    // opened reads false.
    bool ReadFromFile(const QString& path);
    bool Valid() const;
    // Writes the comment fields into the file last read.
    bool SaveToFile();
    // Copies picture index's data into data; false when there is no such picture or on a file error.
    bool GetPicture(int index, QByteArray& data, quint32& type, QByteArray& mime, QString& description,
                    TFLACPictureSize& size) const;

private:
    bool WriteInPlace(int block, const QByteArray& body);
    bool AddBlock(quint32 newSize);
    bool RemoveBlock(int index);
    bool ResizeBlock(int index, quint32 newSize);
    bool RewriteFile(qint64 start, qint64 end, bool last, bool clearFirstLast, const QByteArray& body);
};

// The shared reader of track information, covers and lyrics.
TFLACfile& GlobalFLACfile();

}  // namespace metadata
