/*
 * Helpers for the delete commands. SelectedRows gives the indices a delete takes, DeleteRowFile
 * removes or trashes the file behind one row, RemoveRows drops rows from a list view, and
 * RowAfterDelete picks the row the list goes on with. ForgetEmptiedList handles a list whose last
 * row went: it deletes the list's file, clears the track list, then tidies the lists view.
 */
#include "library/delete_entries.h"

#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/background_write.h"
#include "platform/file_name.h"
#include "platform/safe_file.h"

#include <algorithm>

namespace library {

std::vector<int> SelectedRows(const controls::ListView& list)
{
    std::vector<int> rows;
    for (int r = 0; r < list.Count(); ++r)
        if (list.Item(r)->Selected())
            rows.push_back(r);
    return rows;
}

FileDeletion DeleteRowFile(const ListState& s, const QString& location, bool toTrash, QString* errorText)
{
    const QString path = ExpandPortablePath(s, location);
    // The address test uses the raw location, while the CUE and regular-file tests use the
    // expanded path; any hit returns NoFile without touching the disk.
    if (platform::IsAddress(location) || platform::IsCueReference(path) || !platform::IsRegularFile(path))
        return FileDeletion::NoFile;
    if (toTrash)
        return platform::MoveToTrash(path, errorText) ? FileDeletion::Deleted : FileDeletion::Failed;
    return platform::RemoveFile(path, errorText) ? FileDeletion::Deleted : FileDeletion::Failed;
}

void RemoveRows(controls::ListView& list, std::vector<int> rows)
{
    // Sorting and then deleting from the highest index down keeps the remaining indices valid: for
    // rows {2,5}, deleting 5 then 2 is right, whereas deleting 2 first would shift 5 to 4.
    std::sort(rows.begin(), rows.end());
    list.BeginUpdate();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        list.Delete(*it);
    list.EndUpdate();
}

int RowAfterDelete(int selectedBefore, const controls::ListItem* playingSurvivor, int count)
{
    if (count <= 0)
        return -1;
    // A survivor whose Index() is negative is passed over.
    if (playingSurvivor && playingSurvivor->Index() >= 0)
        return playingSurvivor->Index();
    // For example, selectedBefore 7 with 5 rows left gives 4, the last row.
    return std::clamp(selectedBefore, 0, count - 1);
}

bool ForgetEmptiedList(ListState& s, ListHost& h, const controls::ListItem* playingList)
{
    // Background writes are waited for before the playlist file is removed.
    platform::WaitForBackgroundWrites();
    if (!s.PlaylistFile.isEmpty())
        platform::RemoveFile(s.PlaylistFile);
    ClearTrackList(s, h);
    controls::ListView& lists = *s.ListView1;
    if (lists.Count() <= 1)
        return false;
    controls::ListItem* current = lists.Item(s.ListIndex);
    for (int r = 0; r < lists.Count(); ++r) {
        controls::ListItem* row = lists.Item(r);
        // Only the first non-current row with an empty file column goes; the current row stays
        // even when its own file is empty.
        if (row != current && SubItem(row, psFile).isEmpty()) {
            lists.Delete(r);
            break;
        }
    }
    if (h.RandomOn())
        InitPlaylistShuffle(s);
    if (lists.Count() <= 1)
        return false;
    // ListIndex is re-read because the deletion above may have shifted the current row.
    if (current && current->Index() >= 0) {
        current->Caption += u'_';
        current->SubItems = QStringList{QString(), QString()};
        s.ListIndex = current->Index();
    }
    s.PlayingListIndex = playingList && playingList->Index() >= 0 ? playingList->Index() : -1;
    return true;
}

}  // namespace library
