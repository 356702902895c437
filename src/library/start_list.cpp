/*
 * Copies and reads one command-line list on a worker thread. Its State, kept in g_state, is then
 * queried by the window's start under one mutex: TakeStartListCopy waits for the copy,
 * TakeStartListRead waits for the read, and DropStartList marks what is left as not wanted. Each
 * result can be taken once. A take whose path, folder or drive root differs from what the worker
 * was given gets nullopt.
 */
#include "library/start_list.h"

#include "library/playlists.h"
#include "library/track_rows.h"

#include "platform/background_task.h"
#include "platform/file_name.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace library {
namespace {

struct State {
    QString path, dir, driveRoot;
    StartList::ReadHook onRead;
    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    bool copyDone = false, copyTaken = false;
    QString copy;  // empty: no copy
    bool readDone = false, readTaken = false, dropped = false;
    std::optional<PlaylistText> read;
};
// Made before the window is built and kept to the program's end.
std::unique_ptr<State> g_state;

void work(State& s)
{
    QString copy = platform::AbsoluteFileName(s.path);
    // A file already in the playlists folder is used as it is. Otherwise a copy is made under a
    // free name, and a failed copy leaves copy empty.
    if (QFileInfo(copy).absolutePath() + u'/' != s.dir) {
        // the name and the copy as the window's own import makes them
        QDir().mkpath(s.dir);
        const QString target = s.dir + FreePlaylistName(s.dir, CaptionFromPath(s.path));
        copy = CopyPlaylistFile(copy, target) ? target : QString();
    }
    bool wanted = false;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.copy = copy;
        s.copyDone = true;
        // The read is skipped when there is no copy or the list was already dropped; onRead is
        // still called, with nullopt.
        wanted = !copy.isEmpty() && !s.dropped;
    }
    s.changed.notify_all();
    std::optional<PlaylistText> read;
    if (wanted)
        read = ReadPlaylistFile(copy, s.driveRoot);
    if (s.onRead)
        s.onRead(copy, read);
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (!s.dropped)  // otherwise its entries go with this thread
            s.read = std::move(read);
        s.readDone = true;
    }
    s.changed.notify_all();
}

}  // namespace

StartList::StartList(const QString& path, const QString& playlistsDir, const QString& driveRoot, ReadHook onRead)
{
    // Only the first StartList given an existing playlist file starts a worker; later ones do
    // nothing.
    if (g_state || !platform::IsRegularFile(path) || GetFileKind(path, FileKindContext{}) != fkPlaylist)
        return;
    g_state = std::make_unique<State>();
    g_state->path = path;
    g_state->dir = playlistsDir;
    g_state->driveRoot = driveRoot;
    g_state->onRead = std::move(onRead);
    g_state->worker = std::thread(work, std::ref(*g_state));
}

StartList::~StartList()
{
    DropStartList();
    // the state stays: a pool thread of an abandoned load may still be on its way out of it
    if (g_state && g_state->worker.joinable())
        g_state->worker.join();
}

std::optional<QString> TakeStartListCopy(const QString& path, const QString& playlistsDir,
                                         const std::function<bool()>& keepWaiting)
{
    State* s = g_state.get();
    if (!s)
        return std::nullopt;
    {
        std::lock_guard<std::mutex> g(s->lock);
        if (s->copyTaken || s->path != path || s->dir != playlistsDir)
            return std::nullopt;
        // Marked taken before the wait, so a second call gets nullopt even while the first is
        // still waiting.
        s->copyTaken = true;
    }
    const std::optional<QString> copy = platform::AwaitInBackground<QString>(
        [s] {
            std::unique_lock<std::mutex> g(s->lock);
            s->changed.wait(g, [s] { return s->copyDone; });
            return s->copy;
        },
        keepWaiting);
    return copy.value_or(QString());
}

std::optional<std::optional<PlaylistText>> TakeStartListRead(const QString& listFile, const QString& driveRoot)
{
    State* s = g_state.get();
    if (!s)
        return std::nullopt;
    std::unique_lock<std::mutex> g(s->lock);
    // Blocks until the copy is known, because the file to match is the copy; an unfinished read is
    // then waited for as well.
    s->changed.wait(g, [s] { return s->copyDone; });
    if (s->readTaken || s->dropped || s->copy.isEmpty() || s->copy != listFile || s->driveRoot != driveRoot)
        return std::nullopt;
    s->readTaken = true;
    s->changed.wait(g, [s] { return s->readDone; });
    std::optional<PlaylistText> read = std::move(s->read);
    s->read.reset();
    return read;
}

void DropStartList()
{
    State* s = g_state.get();
    if (!s)
        return;
    std::lock_guard<std::mutex> g(s->lock);
    // Setting copyTaken as well makes later takes of the copy return nullopt, like those of the
    // read.
    s->copyTaken = s->dropped = true;
    s->read.reset();
}

}  // namespace library
