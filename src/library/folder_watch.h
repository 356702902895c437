#pragma once
// The watch on the current list's folder: inotify on the main thread. The first entry created,
// deleted or renamed in the folder (or a lost event queue) marks it changed and ends the watch; the
// next activation of the player refreshes the list. Sub-folders have lists of their own and are
// not watched.
#include "library/list_state.h"

#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace library {

class FolderWatch {
public:
    FolderWatch();
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches folder, ending an earlier watch first (its descriptor is closed). False when the
    // folder cannot be watched.
    bool start(const QString& folder);
    void stop();
    bool running() const { return fd_ >= 0; }
    // FolderChanged
    bool changed() const { return changed_; }
    void clearChanged() { changed_ = false; }
    // Nothing watched the folder while the player was closed: it may have changed.
    void markChanged() { changed_ = true; }
    // The descriptor, for tests that count them; -1 while stopped.
    int descriptor() const { return fd_; }
    // Runs on the main thread when a change ended the watch.
    std::function<void()> onChanged;

private:
    void readEvents();

    int fd_ = -1;
    bool changed_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// Who asks for the library refresh.
enum class RefreshSender { Activation, ListLoaded, MediaLibraryItem, RefreshItem, DeleteCommand };

// Whether a refresh goes on (after the window's own checks: no list operation, not a temporary
// list, rows present, window shown).
bool RefreshWanted(RefreshSender sender, bool changed, TListMode mode, bool mediaLibraryOn);

// Drops the rows whose local file is gone from a folder that is still there (a CUE reference by its
// audio file; addresses, and files of folders that cannot be reached now, stay).
// Returns the number of rows dropped.
int PruneMissingRows(ListState& s);

}  // namespace library
