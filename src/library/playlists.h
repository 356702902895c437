#pragma once
// The list of playlists: new and imported lists, and the next list when lists switch by themselves.
#include "library/list_state.h"

#include <QString>

#include <functional>

namespace library {

// Fills ListView1 from the playlists folder at start and selects the current list.
void LoadPlaylists(ListState& s, ListHost& h);

// A free file name (without folder) for a list called name: name.m3u8, name2.m3u8, ...
QString UniquePlaylistName(const ListState& s, ListHost& h, const QString& name, bool isFile);
// The same among the files of dir (with "/"), whatever the window shows.
QString FreePlaylistName(const QString& dir, QString base);

// Appends a new, file-less list captioned after the panel caption ("newlist_"); it is selected only
// when it is the only list. Returns its row.
int NewPlaylist(ListState& s, ListHost& h, const QString& panelCaption);

// The first list without a file, -1 when every list has one.
int FirstFilelessPlaylist(const ListState& s);

// Copies a list file from outside to target in the playlists folder (never over a file), its
// relative entries anchored to the folder it came from (AnchoredPlaylistText). A long list takes
// seconds to look up: the copy runs off the window's thread while its event loop runs, and the
// wait ends (false) once keepWaiting() is false.
bool CopyPlaylistIn(const QString& source, const QString& target, const std::function<bool()>& keepWaiting);
// The copy itself, on the calling thread.
bool CopyPlaylistFile(const QString& source, const QString& target);

// Copies an outside list file into the playlists folder under a free name (never over a file) and
// appends its row, selected when the track list is empty. A file already in the playlists folder
// is left alone. Returns the new row, -1 when nothing was imported.
int ImportPlaylistFile(ListState& s, ListHost& h, const QString& path);

// The list that plays after the current one: the next row (a file-less row stepped over), or the
// next of the shuffled order, rebuilt when used up so that a round never begins with the list just
// played. -1 without lists.
int NextPlaylistRow(ListState& s);

}  // namespace library
