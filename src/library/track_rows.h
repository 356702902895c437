#pragma once
// Track rows: what a location is (file kind), the captions of new rows, the portable form of paths.
#include "library/list_state.h"

#include <QString>

namespace library {

using TFileKind = int;
enum : TFileKind {
    fkUnknown = 0,
    fkAudio = 1,     // a file or address the audio engine opens
    fkPlaylist = 2,  // ".m3u", ".m3u8"
    fkCueSheet = 3,
    fkDShow = 5,     // an address for the video add-on
    fkCueTrack = 6,  // path|start|end[*title]
    fkMidi = 8,
    fkVideo = 9,
};

// The extension as the kind tests use it: ".mp3;" (lower case, from the last "." of the file name),
// empty when there is none.
QString KindExt(const QString& location);

TFileKind GetFileKind(const QString& location, const FileKindContext& ctx);
// GetFileKind(location) == fkCueSheet, without the masks (the kind comes before they are read).
bool IsCueSheetLocation(const QString& location);

// The file name without folder and extension, trimmed; an address is returned unchanged.
QString CaptionFromPath(const QString& location);

// Caption of a new row: the file name, or with "Mod filenames" on, artist and title from the tags.
QString DisplayNameFor(ListState& s, ListHost& h, const QString& location);

// A stored path without its drive root gets it back; rooted paths and addresses stay as they are.
QString ExpandPortablePath(const QString& stored, const QString& driveRoot);
// In portable mode a path under the drive root is stored without it.
QString MakePortablePath(const QString& location, bool portable, const QString& driveRoot);
inline QString ExpandPortablePath(const ListState& s, const QString& stored)
{
    return ExpandPortablePath(stored, s.DriveRoot);
}

// Tenths of a second as "m:ss" (no hours part: 3,700 seconds give 61:40).
QString FormatTime(qint64 tenths);

// Rating markers: "*N" in the list (N = 6 - stars), "S*" in the playlist file.
QString ConvertRatingMarker(const QString& text);
QString StripRatingMarker(const QString& caption);
QString MoveRatingMarker(const QString& caption, bool toFront, bool sortByRating);

// The location's own file for file-system use: CUE reference cut at its first "|", then expanded.
QString EntryFile(const ListState& s, const QString& location);

// True when every value 0..n-1 occurs exactly once.
bool IsPermutation(const std::vector<int>& order, int n);

}  // namespace library
