#pragma once
// Telling stream addresses, CUE track references and plain paths apart.
#include <QString>

namespace platform {

// What a location is: how it opens and how the list treats it.
enum TFileKind : int {
    fkUnknown = 0,
    fkAudio = 1,     // a file or address the audio engine opens
    fkPlaylist = 2,  // ".m3u", ".m3u8"
    fkCueSheet = 3,
    fkDShow = 5,     // an address for the video add-on
    fkCueTrack = 6,  // path|start|end[*title]
    fkMidi = 8,
    fkVideo = 9,
};

// A location that starts with a URL scheme ("http://", "https://", "mms://"...) is a stream address.
bool IsAddress(const QString& loc);

// A CUE track reference: path "|" digits "|" digits [ "*" title ]. Bounds are tenths of a second.
// A full path of that form names a file of its own when that file exists and the audio part does
// not ("a|1|2*x.mp3" is a legal file name): it is no reference then.
struct CueReference {
    QString path;
    qint64 start = 0;
    qint64 end = 0;
    QString title;
};
bool ParseCueReference(const QString& loc, CueReference* out = nullptr);
// The form alone, whatever the file system holds.
bool ParseCueReferenceForm(const QString& loc, CueReference* out = nullptr);
inline bool IsCueReference(const QString& loc) { return ParseCueReference(loc); }

// The file part of a location: a CUE reference is cut at its first "|", anything else is returned whole.
QString LocationFile(const QString& loc);

}  // namespace platform
