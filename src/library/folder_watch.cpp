/*
 * Watches one folder with inotify on a non-blocking descriptor that a QSocketNotifier reports
 * through the event loop. readEvents drains every pending event. The first relevant one sets
 * changed_, stops the watch and calls onChanged, so each start fires at most once. RefreshWanted
 * decides whether a refresh goes on, and PruneMissingRows drops rows whose file left a folder that
 * still exists.
 */
#include "library/folder_watch.h"

#include "library/delete_entries.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <vector>

namespace library {

namespace {

// IN_ONLYDIR makes inotify_add_watch fail when the path is not a directory.
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The kernel reports IN_Q_OVERFLOW without it being requested; counting it treats lost events as a
// change.
constexpr uint32_t kChangeMask = kWatchMask | IN_Q_OVERFLOW;

}  // namespace

FolderWatch::FolderWatch() = default;

FolderWatch::~FolderWatch() { stop(); }

bool FolderWatch::start(const QString& folder)
{
    stop();
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return false;
    if (::inotify_add_watch(fd, platform::FileNameBytes(folder).constData(), kWatchMask) < 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    return true;
}

void FolderWatch::stop()
{
    if (notifier_) {
        // it may be the notifier whose signal is running now
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void FolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    bool seen = false;
    for (;;) {
        // The loop reads until the non-blocking descriptor returns nothing, so every queued event
        // is consumed before the watch is stopped.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer + at);
            seen = seen || (ev->mask & kChangeMask);
            // Each record is the fixed header plus ev->len bytes of name, so the next record
            // starts right after them.
            at += ssize_t(sizeof(inotify_event)) + ev->len;
        }
    }
    if (!seen)
        return;
    changed_ = true;
    stop();
    if (onChanged)
        onChanged();
}

bool RefreshWanted(RefreshSender sender, bool changed, TListMode mode, bool mediaLibraryOn)
{
    // Activation without a change outside lmFilesAdded stops here. Otherwise the refresh runs with
    // the media library on, for the Refresh item, or in lmFilesAdded. For example, ListLoaded with
    // the library off in lmNormal gives false.
    if (sender == RefreshSender::Activation && !changed && mode != lmFilesAdded)
        return false;
    return mediaLibraryOn || sender == RefreshSender::RefreshItem || mode == lmFilesAdded;
}

int PruneMissingRows(ListState& s)
{
    std::vector<int> gone;
    for (int r = 0; r < s.MList->Count(); ++r) {
        const QString location = SubItem(s.MList->Item(r), tsLocation);
        if (platform::IsAddress(location))
            continue;
        // a file whose folder is not there (a drive not mounted) may come back: only a file taken
        // from a folder that is there has left the library
        const QString file = EntryFile(s, location);
        // A CUE reference is judged by its audio file, which EntryFile returns.
        if (!platform::IsRegularFile(file) && platform::IsFolder(platform::FolderOf(file)))
            gone.push_back(r);
    }
    if (!gone.empty()) {
        RemoveRows(*s.MList, gone);
        s.PlaylistChanged = true;
    }
    return int(gone.size());
}

}  // namespace library
