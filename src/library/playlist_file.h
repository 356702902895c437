#pragma once
// Playlist files: M3U8 text, one entry per path line with an optional "#EXTINF:" line before it.
// The reader cleans what it reads (missing files, stray comments, duplicates) and writes the
// cleaned list back; the writer replaces the file atomically.
#include "library/list_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;

#include <deque>
#include <optional>
#include <vector>

namespace library {

// One entry of a list file: its path line (trimmed, as stored) and the "#EXTINF:" line before it.
struct PlaylistEntry {
    QString location;
    QString info;          // empty when the entry has none
    bool missing = false;  // its file could not be found: the row keeps the line as it was stored
    // The line with its bytes that are not UTF-8 kept (platform/file_name.h), where that differs from
    // the location as the file's text encoding reads it: the file may be named by those bytes.
    QString keptLocation;
};

// A list's entries: a deque, so that those already made rows can go while the rest are made.
using PlaylistEntries = std::deque<PlaylistEntry>;

// A list file's text read as entries; nothing touches the file system.
struct PlaylistText {
    int groupTag = ListHost::laAsStored;  // how the header says the rows stand
    PlaylistEntries entries;
    bool dropped = false;  // lines the player does not keep were left out: the file is to be rewritten
};
// Lines in, entries out: the header, then each path line with the last "#EXTINF:" line before it
// (other comment lines between them are dropped). An "#EXTINF:" before a ".cue" line, a comment with
// no path line after it, an empty line and a line holding a NUL are dropped. kept: the same lines
// with their bytes that are not UTF-8 kept (KeptBytesLines), or none.
PlaylistText ParsePlaylistText(const QStringList& lines, const QStringList& kept = {});
// The lines of a list file's bytes with the bytes that are not UTF-8 kept, line for line with
// SplitLines(DecodeText(bytes)) (count lines); empty for a UTF-16 file, an all-UTF-8 one (its text
// keeps every byte already), or when they do not pair up.
QStringList KeptBytesLines(const QByteArray& bytes, qsizetype count);

// An "#EXTINF:" line as row texts: sub-items 1 and 2 and the title (empty: the row takes its name).
struct ExtinfFields {
    QString length;      // seconds as written, "0" when not a positive number, empty when not given
    QString lengthText;  // "m:ss" when the length is positive
    QString title;
};
ExtinfFields ParseExtinf(const QString& line);

// Gives each entry the location its row gets: relative names found beside the list file become
// full paths ("file://" addresses local paths); the player's own portable form stays as stored.
// An entry whose file cannot be found now (a drive not mounted, a share that is down) keeps its
// line as stored and is marked missing; it is never dropped. Plain data: it runs off the window's
// thread.
void ResolvePlaylistEntries(const QString& driveRoot, const QString& listFile, PlaylistEntries& entries);

// A list file read, parsed and its entries resolved (nullopt when it cannot be read). Touches only
// the file system: it runs off the window's thread.
std::optional<PlaylistText> ReadPlaylistFile(const QString& listFile, const QString& driveRoot);

// The text of a list file from outside as its copy in the playlists folder is to hold it: entries
// the file names relative to its own folder (as other players write them, "\" separators too) and
// that are found there become full paths, so that the copy names the same files; every other line
// stays as written. Empty when no line changes (the copy keeps the file's bytes).
QByteArray AnchoredPlaylistText(const QString& listFile, const QByteArray& bytes);

// Leaves out every entry but the first of one location (a sheet's line excepted), and marks the
// text as to be rewritten when it did.
void DropRepeatedEntries(PlaylistText& text);
// Appends the rows of resolved entries (repeats dropped) to MList: ".cue" entries import their
// sheet. Each entry goes once its row is made. False when the program began closing meanwhile.
bool AppendPlaylistRows(ListState& s, ListHost& h, PlaylistEntries& entries);

// After a load with rows: which row plays next, and whether a restored play order still fits.
void RestorePlayState(ListState& s, ListHost& h);

// Reads PlaylistFile into MList (which the caller has cleared). Returns true when rows resulted. A list
// that lost lines on the way (repeated entries) is saved as the window saves, its failure told in
// saveContext.
bool LoadPlaylist(ListState& s, ListHost& h, QObject* saveContext);

// Writes MList to PlaylistFile. PlaylistChanged is cleared only when the file was written;
// a failed write is reported through the host and returns false.
bool SavePlaylist(ListState& s, ListHost& h);

// As SavePlaylist, with the write and its flush done in the background (platform/background_write.h):
// PlaylistChanged is cleared at once and set again, with the failure reported, if the write fails.
// context bounds the life of s and h. True when the write was handed over.
bool SavePlaylistInBackground(ListState& s, ListHost& h, QObject* context);
// Tells the user that a list file could not be written, and why.
void ReportUnwritable(ListHost& h, const QString& file, const QString& reason);

// The bytes SavePlaylist writes: UTF-8 with a byte-order mark, CR LF after every line.
QByteArray PlaylistFileBytes(const ListState& s, ListHost& h);

// What a save writes of the track list, taken on the window's thread (the texts are shared with the
// rows): its bytes can then be made on any thread.
struct PlaylistRowTexts {
    struct Row {
        QString location, length, caption;
    };
    QString header;  // "#EXTM3U Group", "#EXTM3U Sort" or none
    std::vector<Row> rows;
    QStringList unlisted;
    QString driveRoot;
    bool portable = false, byRating = false;
};
PlaylistRowTexts PlaylistRowTextsOf(const ListState& s, ListHost& h);
// The same, taken a slice of rows at a time with the event loop run between slices and the list busy
// meanwhile. Nothing when the program began closing, the rows changed, another list came or the
// list was saved before all were taken (a list switch and a close save it first).
constexpr int kRowTextsPerTurn = 16384;
std::optional<PlaylistRowTexts> PlaylistRowTextsBetweenEvents(ListState& s, ListHost& h);
QByteArray PlaylistFileBytes(const PlaylistRowTexts& texts);

// Empties the track list and forgets its file.
void ClearTrackList(ListState& s, ListHost& h);

// Where a relative entry of a list file points: beside the list's folder (given with "/"), "\"
// separators read as "/", as other players write them.
QString BesideList(const QString& listFolder, QString relative);

// Lines of a text file as the reader sees them (CR LF, LF or CR ends a line).
QStringList SplitLines(const QString& text);

}  // namespace library
