#pragma once
// WMA and ASF files: the first embedded picture (TWMAFile) and the text attributes that track
// information reads and writes (ReadWMATags, WriteWMATags).
#include <QString>

namespace metadata {

class TWMAFile {
public:
    bool Exists = false;
    qint64 PicturePosition = -1;  // file offset of the first picture's image data
    qint64 PictureSize = 0;

    void Reset() { *this = TWMAFile(); }
    bool ReadFromFile(const QString& path);
};

struct TTagsData {
    QString EncodedBy, SDKVersion, Genre, Author, Title, AlbumTitle, AlbumArtist, Composer, URL, TrackNumber,
        Year, Copyright, Description, Lyrics;
    qint32 IsVBR = 0;   // -1 true, 0 false
    quint32 Bitrate = 0;
    quint32 Duration = 0;  // whole seconds
    quint32 FileSize = 0;  // low half
};

// True once the attributes could be looked at; a file that is not ASF gives an empty record.
bool ReadWMATags(const QString& path, TTagsData& data);
// Writes the twelve text attributes; false when the file is not ASF or the rewrite failed.
bool WriteWMATags(const QString& path, const TTagsData& data);

}  // namespace metadata
