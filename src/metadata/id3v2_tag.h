#pragma once
// TID3v2: the common text frames of an ID3v2 tag (2.2, 2.3, 2.4) at the start of a file, written
// back as an ID3v2.3 tag with UTF-16 texts. Only the fields changed since reading are rewritten (an
// emptied one loses its frame); every other frame is carried over in its 2.3 form.
#include <QByteArray>
#include <QString>

#include <vector>

namespace metadata {

class TID3v2 {
public:
    TID3v2() { ResetData(); }
    void ResetData();

    // true when the first ten bytes could be read (also without a tag); Exists tells about the tag.
    bool ReadFromFile(const QString& path);
    // false with LastError telling why (the system's text for a failed file operation).
    bool SaveToFile(const QString& path);

    void SetTitle(const QString& text);
    void SetArtist(const QString& text);
    void SetAlbum(const QString& text);
    void SetTrack(const QString& text);

    bool Exists;
    quint8 VersionID;
    qint64 Size;
    QString Title, Artist, Album;
    quint16 Track;
    QString TrackString, Year, Genre, Comment, Composer, Encoder, Copyright, Language, Link,
        OriginalArtist, Lyrics, SizeText;
    QString LastError;

private:
    // The written fields as read, and which COMM/USLT/WXXX frame gave the described ones, so that a
    // save replaces only what the user changed.
    std::vector<QString> readValues_;
    std::vector<QString> readSources_;
};

namespace id3v2 {

// The standard size a rewritten tag is given, so later saves fit in place.
inline constexpr qint64 kStandardTagSize = 4096;

// One frame as it stands in a tag (tag-wide unsynchronisation already undone).
struct RawFrame {
    QByteArray id;
    quint8 status = 0;  // first flag byte (2.3/2.4)
    quint8 format = 0;  // second flag byte
    QByteArray data;    // the frame's bytes after its header
};

// The header and frames of a tag read from a file's start.
struct RawTag {
    bool present = false;   // "ID3" at the start
    quint8 version = 0;
    quint8 flags = 0;
    qint64 tagSize = 0;     // header + body (+ footer); 0 when larger than the file
    std::vector<RawFrame> frames;
};

// Reads the tag at the start of bytes (all of it, or its first tagSize bytes). Frames end at a
// header that is not a valid identifier, or that does not fit in the tag.
void ParseTag(const QByteArray& bytes, qint64 fileSize, RawTag& tag);

// The frame's content: per-frame unsynchronisation, grouping byte and data-length indicator
// removed. false for a compressed or encrypted frame.
bool FrameContent(const RawFrame& frame, quint8 version, QByteArray& content);

}  // namespace id3v2

}  // namespace metadata
