#pragma once
// Track information: the one door through which the player asks for a track's tags, whatever its
// format, and writes an edited name back; with the small texts built from them (format label,
// format and information lines) and the text-file loader of the lyrics and CUE readers.
#include <QByteArray>
#include <QString>

namespace metadata {

// The six texts every format gives; empty means unknown. Track and Year are the tag's text as stored.
struct TStreamInfo {
    QString Artist, Title, Album, Track, Genre, Year;
    bool operator==(const TStreamInfo&) const = default;
};

// What track information needs of the window and the audio engine.
class TrackInfoHost {
public:
    virtual ~TrackInfoHost() = default;
    // The portable-path expansion of a stored location.
    virtual QString ExpandLocation(const QString& location) = 0;
    // The audio library's MP4 tag block of a file (zero-terminated UTF-8 "Key=Value" strings ending
    // with an empty one); false when no decoding stream could be made of it.
    virtual bool Mp4TagBlock(const QString& path, QByteArray& block) = 0;

    // The playing stream, released around writes to formats whose writer rewrites the whole file.
    virtual bool StreamIsOpen() = 0;
    virtual int PlayingPosition() = 0;  // tenths
    virtual void FreePlayingChannel() = 0;
    // Opens the playing entry again and seeks to position; a failure is reported to the user.
    virtual void ReopenPlayingEntry(int position) = 0;
    // An information message box over the main window.
    virtual void ShowInformation(const QString& text, const QString& caption) = 0;
};

// The message shown when a FLAC file's tags could not be saved.
inline constexpr char kFlacSaveFailedText[] =
    "Failed to update tag.\n\nCheck if FLAC file is being used by other application.";
inline constexpr char kFlacSaveFailedCaption[] = "Information";
// The messages of a write that failed (%1 the file) or that no writer of the player can make (%1
// the format label).
inline constexpr char kTagSaveFailedText[] = "Failed to update tag.\n\nCheck that %1 can be written.";
inline constexpr char kTagsNotWritableText[] = "Failed to update tag.\n\nTags of %1 files cannot be written.";

// The tags of a stored location (a file, a CUE track reference or an address); never fails.
void ReadTagInfo(TrackInfoHost& host, const QString& location, TStreamInfo& info);
// Writes Artist, Title, Album and Track into the location's file; addresses are never written.
// False when nothing was written: a failure or a file the player cannot write is reported to the
// user (an address is not).
bool WriteTagInfo(TrackInfoHost& host, const QString& location, const TStreamInfo& info);

// The fields of an MP4 tag block: keys of at least four characters compared upper-cased, the
// last string of a key wins, other keys ignored.
void ReadMp4TagBlock(const QByteArray& block, TStreamInfo& info);

// The text without the nine characters a file name may not hold: \ / | ? * < > : "
QString CleanTagText(const QString& text);
// A file name part built from tag texts or a caption made of them: cleaned as above, so that the
// name also suits the file systems of players and memory cards; empty when no name is left. The
// texts themselves are shown and written as they are.
QString TagFileNamePart(const QString& text);

// The upper-case extension without its dot ("FLAC"), of a CUE reference's audio file; empty for
// a name without extension or an address whose last "." stands before a "/".
QString GetFormatLabel(const QString& location);

// A text file as one text, each line (the last included) ended by CR LF; empty when unreadable.
QString LoadTextFile(const QString& path);

// The playing row's format column: " 44100 320K"; the bit rate only for a positive length.
QString FormatLine(quint32 sampleRate, double seconds, qint64 fileSize);
// The playing row's information column: album (year) track genre, each part after the album only
// once something stands before it; empty without an album.
QString InformationLine(const QString& album, const TStreamInfo& info);

}  // namespace metadata
