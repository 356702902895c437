// The media library: the current list follows its folder on disk, refreshed when the player is
// activated after the folder watch saw a change.
#include "shell/form/main_form.h"

#include "library/add_files.h"
#include "library/folder_watch.h"
#include "library/track_rows.h"
#include "platform/file_name.h"
#include "settings/form/options_form.h"

#include <QFileInfo>

void TMainForm::StartFolderWatch(const QString& folder) { FolderWatch.start(folder); }

void TMainForm::StopFolderWatch()
{
    Step("StopFolderWatch");
    FolderWatch.stop();
}

void TMainForm::RefreshMediaLibrary() { RefreshMediaLibrary(library::RefreshSender::ListLoaded); }

void TMainForm::RefreshMediaLibrary(library::RefreshSender sender)
{
    if (MListPanel.visible() && Form1 && Form1->cbHighlightEnabled.checked())
        RedrawAll();
    if (ListBusy || GroupingBusy || ListMode == library::lmTemporary || MList.Count() == 0 || !isVisible())
        return;
    const bool changed = FolderWatch.changed();
    if (!library::RefreshWanted(sender, changed, ListMode, pmMLib.checked()))
        return;
    const QString folder = library::SubItem(ListView1.Item(ListIndex), library::psSourceFolder);
    // an unmounted or removed folder says nothing about its files: the list stays as it is
    if (!folder.isEmpty() && !platform::IsFolder(folder))
        return;
    if (changed || sender == library::RefreshSender::MediaLibraryItem || sender == library::RefreshSender::RefreshItem)
        ScanCoverFolder(true);
    ListBusy = true;
    FolderWatch.stop();
    FolderWatch.clearChanged();
    ListItem* playing = StreamOpen && PlayingListIndex == ListIndex ? MList.Item(CurrentIndex) : nullptr;
    if (ListMode == library::lmFilesAdded)
        ListMode = library::lmNormal;
    else
        library::PruneMissingRows(*this);
    const int first = MList.Count();
    if (playing)
        CurrentIndex = playing->Index();
    if (MList.Selected())
        NextIndex = std::min(MList.ItemIndex(), MList.Count() - 1);
    if (!folder.isEmpty()) {
        if (pmMLib.checked())
            StartFolderWatch(folder);
        library::AddFolder(*this, *this, folder, true);
        RedrawAll();
    }
    ListBusy = false;
    if (MList.Count() == 0) {
        pmDel_Click(&ListView1);
        return;
    }
    if (PlaylistChanged)
        SavePlaylist();
    if (first < MList.Count()) {
        if (ModFilenames())
            RenameFilesToCaptions(first);
        SetGroupTag(laAsStored);
        // while another list's track plays, its play order stays as it is; while one of this
        // list's plays, the cursor stays on it, so that "Play follow cursor" goes on with the row
        // after it (a sheet's next track) rather than with the first file the folder added
        const bool otherListPlays = StreamOpen && PlayingListIndex != ListIndex;
        ReselectRow = otherListPlays || playing ? -1 : first;
        pmGroupClick(otherListPlays ? &MListPanel : nullptr);
    }
}

void TMainForm::pmMLibClick(MenuItem*)
{
    if (ListBusy || GroupingBusy)
        return;
    const bool on = !pmMLib.checked();
    pmMLib.setChecked(on);
    pmMLib__.setChecked(on);
    if (on) {
        if (Form1) {
            Form1->cbSubdir.setChecked(true);
            Form1->cbByDir.setChecked(true);
        }
        RefreshMediaLibrary(library::RefreshSender::MediaLibraryItem);
    } else {
        FolderWatch.stop();
        FolderWatch.clearChanged();
    }
    pmRefresh.setVisible(!on);
    pmRefresh_.setVisible(!on);
    SettingsChanged = true;
}

void TMainForm::pmRefreshClick(MenuItem*)
{
    if (!ListBusy && !GroupingBusy)
        RefreshMediaLibrary(library::RefreshSender::RefreshItem);
}
