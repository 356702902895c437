#pragma once
// TID3v1: the 128-byte ID3v1 block at the end of a file and the Lyrics3 v2.00 block before it.
// All texts are 8-bit text in the legacy code page.
#include "metadata/tag_access.h"

#include <QByteArray>
#include <QString>

namespace metadata {

inline constexpr qint64 kID3v1BlockSize = 128;
inline constexpr qint64 kLyrics3FooterSize = 15;  // six-digit size and "LYRICS200"
inline constexpr qint64 kApeFooterSize = 32;

// Where the ID3v1 and Lyrics3 v2.00 blocks lie at the end of a file (content not read); none where an
// APE footer ends the file.
struct TrailingBlocks {
    bool id3v1 = false;
    bool lyrics3 = false;
    qint64 lyrics3Size = 0;  // "LYRICSBEGIN" to the end of the last field, without the 15-byte footer
    // Bytes the two blocks take at the end of the file.
    qint64 Length() const { return (id3v1 ? kID3v1BlockSize : 0) + (lyrics3 ? lyrics3Size + kLyrics3FooterSize : 0); }
};
// false when the file could not be read where it had to be.
bool FindTrailingBlocks(const TagFile& file, TrailingBlocks& blocks);

class TID3v1 {
public:
    TID3v1() { ResetData(); }
    void ResetData();

    // false only when the file could not be read.
    bool ReadFromFile(const QString& path);
    // Replaces both blocks: Lyrics3 (when it has content), then the ID3v1 block. A failed save
    // leaves the file as it was and LastError telling why.
    bool SaveToFile(const QString& path);
    // Cuts both blocks off the file in one step; the fields in memory stay.
    bool RemoveFromFile(const QString& path);

    void SetTitle(const QByteArray& text);
    void SetArtist(const QByteArray& text);
    void SetAlbum(const QByteArray& text);
    void SetComment(const QByteArray& text);
    void SetYear(const QByteArray& text);
    void SetTrack(quint8 track) { Track = track; }

    QByteArray GetTitle() const { return TitleLong.isEmpty() ? Title : TitleLong; }
    QByteArray GetArtist() const { return ArtistLong.isEmpty() ? Artist : ArtistLong; }
    QByteArray GetAlbum() const { return AlbumLong.isEmpty() ? Album : AlbumLong; }
    QByteArray GetComment() const { return CommentLong.isEmpty() ? Comment : CommentLong; }
    QString GetTrack() const { return Track ? QString::number(Track) : QString(); }
    QString GetGenre() const { return GenreName(GenreID); }

    bool Exists;
    quint8 VersionID;
    QByteArray Title, Artist, Album, Year, Comment;
    quint8 Track;
    quint8 GenreID;
    bool Lyrics3Exists;
    qint64 Lyrics3Size;
    QByteArray TitleLong, ArtistLong, AlbumLong, CommentLong;
    QByteArray Image, Author, Lyrics;
    QByteArray Indicator;  // the Lyrics3 IND value as read: one "0"/"1" flag a character
    QString LastError;

private:
    bool ReadLyrics3Fields(const TagFile& file, qint64 begin);
    // Opens the file and finds its blocks; false with LastError set.
    bool OpenForSave(const QString& path, TagFile& file, TrailingBlocks& blocks);
    QByteArray Lyrics3Block() const;
    QByteArray ID3v1Block() const;
};

}  // namespace metadata
