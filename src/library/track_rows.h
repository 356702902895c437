#pragma once
// Track rows: what a location is (file kind), the captions of new rows, the portable form of paths.
#include "library/list_state.h"

#include <QString>

namespace library {

// Sub-items of a track row (MList), read and set through SubItem and SetSubItem: a row holds them
// only up to the last one set (a missing one reads as empty), and the eighth, present even when
// empty, marks a row already examined for an embedded CUE sheet.
enum TrackSubItem : int {
    tsLocation = 0,    // path, address or CUE track reference, as stored
    tsLength = 1,      // whole seconds; "0" unknown; empty: no "#EXTINF:" line
    tsLengthText = 2,  // "m:ss"
    tsQueueMark = 3,   // "1_", "2_" ...
    tsGroupKey = 4,
    tsFormat = 5,  // " 44100 320K"
    tsInfo = 6,    // album (year) track genre
    tsCueExamined = 7,
};

// Sub-items of a playlist row (ListView1).
enum PlaylistSubItem : int {
    psFile = 0,          // the list file's full path; empty for a new list
    psSourceFolder = 1,  // with "/"; empty when unknown
};

// Appends a track row of the one shape every adder uses: caption, location, the length texts when
// known (sub-items 1 and 2), the other sub-items empty.
controls::ListItem* NewTrackRow(controls::ListView& list, const QString& location, const QString& caption,
                                const QString& length = {}, const QString& lengthText = {});
// A CUE track's row: length "0", and born examined so the painter never looks into it again.
controls::ListItem* NewCueTrackRow(controls::ListView& list, const QString& reference, const QString& caption);
// Whether the painter has already looked for an embedded sheet in the row's file, and the mark it leaves.
bool IsExaminedForCueSheet(const controls::ListItem* row);
void MarkExaminedForCueSheet(controls::ListItem* row);

// The extension as the kind tests use it: ".mp3;" (lower case, from the last "." of the file name),
// empty when there is none.
QString KindExt(const QString& location);

TFileKind GetFileKind(const QString& location, const FileKindContext& ctx);
// The extensions of audio files in the player's format order (".wav;", ".mp1;" ... then the plug-ins').
QStringList PlayableExtensions(const FileKindContext& ctx);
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

}  // namespace library
