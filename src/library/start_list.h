#pragma once
// A list given on the command line is copied into the playlists folder and read on a worker as soon as
// the program knows its language, while the engine and the window start: the window's start then finds
// the copy made and, when it loads that copy, its entries read. What the window does not take is dropped.
#include "library/playlist_file.h"

#include <QString>

#include <functional>
#include <optional>

namespace library {

// Begins, in main(), the copy of path into playlistsDir (under a free name, as the window's import
// makes it) and the read of that copy; nothing begins when path is not a list file that exists. The
// destructor waits for the worker. onRead, when given, is told the copy and its read (nullopt: none) on
// the worker, once, before the window can take the read.
class StartList {
public:
    using ReadHook = std::function<void(const QString& copy, const std::optional<PlaylistText>& read)>;
    StartList(const QString& path, const QString& playlistsDir, const QString& driveRoot, ReadHook onRead = {});
    ~StartList();
    StartList(const StartList&) = delete;
    StartList& operator=(const StartList&) = delete;
};

// The copy begun for path into playlistsDir: its file, empty when the copy failed or the wait ended
// (keepWaiting() turned false first); nullopt when none was begun for them. The window's event loop
// runs while it waits.
std::optional<QString> TakeStartListCopy(const QString& path, const QString& playlistsDir,
                                         const std::function<bool()>& keepWaiting);

// The read begun of listFile with driveRoot, once it has ended (nullopt inside when the file could
// not be read); nullopt when none was begun for them. Waits for it: call it off the window's thread.
// A read is taken once.
std::optional<std::optional<PlaylistText>> TakeStartListRead(const QString& listFile, const QString& driveRoot);

// Forgets what the start did not take (its entries may be many), without waiting for the worker.
void DropStartList();

}  // namespace library
