#pragma once
// Playlist files: M3U8 text, one entry per path line with an optional "#EXTINF:" line before it.
// The reader cleans what it reads (missing files, stray comments, duplicates) and writes the
// cleaned list back; the writer replaces the file atomically.
#include "library/list_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace library {

// Reads PlaylistFile into MList (which the caller has cleared). Returns true when rows resulted.
bool LoadPlaylist(ListState& s, ListHost& h);

// Writes MList to PlaylistFile. PlaylistChanged is cleared only when the file was written;
// a failed write is reported through the host and returns false.
bool SavePlaylist(ListState& s, ListHost& h);

// The bytes SavePlaylist writes: UTF-8 with a byte-order mark, CR LF after every line.
QByteArray PlaylistFileBytes(const ListState& s, ListHost& h);

// Fills ListView1 from the playlists folder at start and selects the current list.
void LoadPlaylists(ListState& s, ListHost& h);

// A free file name (without folder) for a list called name: name.m3u8, name2.m3u8, ...
QString UniquePlaylistName(const ListState& s, ListHost& h, const QString& name, bool isFile);

// Empties the track list and forgets its file.
void ClearTrackList(ListState& s, ListHost& h);

// Lines of a text file as the reader sees them (CR LF, LF or CR ends a line).
QStringList SplitLines(const QString& text);

}  // namespace library
