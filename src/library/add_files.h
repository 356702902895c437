#pragma once
// Adding entries: files, folder scans and drops end in AddFiles, which appends track rows to the
// current list or, in "By directories" mode, writes the list file of the files' folder.
#include "library/list_state.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace library {

// The locations a list already holds, for the duplicate check of the adders: a path is known when
// it equals a listed location or when CUE track rows of it are listed ("path|start|end").
class KnownLocations {
public:
    void add(const QString& expandedLocation);
    bool contains(const QString& path) const { return exact_.contains(path) || cueFiles_.contains(path); }

private:
    QSet<QString> exact_;
    QSet<QString> cueFiles_;
};
// The expanded locations of rows [from, Count) of MList.
void AddRowLocations(const ListState& s, KnownLocations& known, int from = 0);

// Whether a local file may become a row: its extension is one of the masks (case ignored), its
// name does not begin with "." and its path holds no "|" (which would read back as a CUE track).
bool IsAddable(const ListState& s, const QString& path);
// The same against masks ("*.mp3;*.cue;..."), for work off the window's thread.
bool IsAddable(const QString& masks, const QString& path);
QString AddableMasks(const ListState& s);

// One scanned folder (with "/") and its addable files, in listing order.
struct FolderFiles {
    QString folder;
    QStringList files;
};
// The addable files of folder and, when recurse, of its sub-folders depth first (names beginning
// with "." skipped, each folder once, so a link back to a parent ends); folders without any are
// left out. Touches only the file system: it runs off the window's thread, and ends early once stop
// is set.
std::vector<FolderFiles> ScanFolders(const QString& masks, const QString& folder, bool recurse,
                                     const std::atomic<bool>& stop);

// The name a list takes from a folder ("/music/Album/" or "/music/Album"): its last name, "root"
// for "/"; "_" becomes "-" and a trailing "_" goes (a trailing "_" marks an unsaved list).
QString ListNameForFolder(const QString& folder);

// Appends the paths (files, CUE sheets, addresses) to the current list, or writes them to the list
// file of their folder (see the module comment). NoFolderList: address lines, never a folder list.
// Returns the number of rows appended to the current list.
int AddFiles(ListState& s, ListHost& h, const QStringList& paths, bool noFolderList);

// Scans a folder's addable files into AddFiles, then (with "Include subdirs" on and NoRecurse
// false) its sub-folders depth first, each folder by its own AddFiles call. Every folder is
// visited once, so a link back to a parent ends. Returns the rows appended to the current list.
int AddFolder(ListState& s, ListHost& h, const QString& folder, bool noRecurse);

// Adds what was dropped or handed over: folders are scanned, addable files collected (playlist
// files are the caller's). Returns the rows appended to the current list.
int AddDroppedPaths(ListState& s, ListHost& h, const QStringList& names, QStringList* playlists);

// Writes the paths into the list file of a folder: a new file gets "#EXTM3U" and the paths, written
// in the background and never over a file that exists (a failure is reported through h); an existing
// one keeps every line (its "#EXTINF:" lines too) and gains the paths it lacks. False when nothing
// could be written or handed over.
bool WriteFolderList(ListHost& h, const QString& file, const QStringList& paths, bool isNew);

// Side files dropped while a track plays: a cover picture or lyrics.
enum class SideFileKind { None, Image, Lyrics };
SideFileKind SideFileKindOf(const QString& path);
// Where a dropped side file goes for the playing track (a CUE reference cut at "|"): pictures as
// "Artist - Album.ext" in the track's folder when both are known, else named as the track; lyrics
// as the track with ".lrc". A tag never leads outside the folder. Empty when the track is not a
// local file.
QString SideFileTarget(const QString& trackLocation, SideFileKind kind, const QString& ext, const QString& artist,
                       const QString& album);
// Copies a file over another through a temporary beside the target; copying a file onto itself
// keeps it.
bool CopyReplacing(const QString& from, const QString& to);
// Copies a file to a target that must not exist yet (through a temporary beside it).
bool CopyNoReplace(const QString& from, const QString& to);

}  // namespace library
