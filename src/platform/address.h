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

// A CUE track reference: path "|" start "|" end [ "*" title ]. A bound is whole tenths of a second
// ("2500", as lists have always held them) or minutes, seconds and frames of 1/75 s as a sheet
// gives them ("04:10:50"), which places a track to the sample.
// A full path of that form names a file of its own when that file exists and the audio part does
// not ("a|1|2*x.mp3" is a legal file name): it is no reference then.
constexpr qint64 kCueUnitsPerSecond = 150;  // the unit of the bounds: a tenth is 15, a frame 2
constexpr qint64 kCueUnitsPerTenth = 15;
constexpr qint64 kCueFramesPerSecond = 75;
constexpr qint64 kCueUnitsPerFrame = kCueUnitsPerSecond / kCueFramesPerSecond;
struct CueReference {
    QString path;
    qint64 start = 0;  // tenths (a frame bound rounded down)
    qint64 end = 0;
    qint64 startUnits = 0;  // 1/150 s, exact in either form
    qint64 endUnits = 0;
    QString title;
};
// A bound as a sheet's INDEX writes it ("04:10:50"); minutes take as many digits as they need.
QString CueBoundText(qint64 units);
bool ParseCueReference(const QString& loc, CueReference* out = nullptr);
// The form alone, whatever the file system holds.
bool ParseCueReferenceForm(const QString& loc, CueReference* out = nullptr);
inline bool IsCueReference(const QString& loc) { return ParseCueReference(loc); }

// The file part of a location: a CUE reference is cut at its first "|", anything else is returned whole.
QString LocationFile(const QString& loc);

}  // namespace platform
