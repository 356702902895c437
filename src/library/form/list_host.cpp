// The window as the list logic's host: each hook answers from the control or state that holds it.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/stream_open.h"
#include "library/form/decoded_file.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/background_write.h"
#include "platform/message.h"
#include "platform/safe_file.h"
#include "settings/form/options_form.h"

#include <QFileInfo>

// The hooks below answer from state: the run and ready flags, then the check state of menu items.
bool TMainForm::IsRunning() { return Running; }
bool TMainForm::WindowUp() { return UiReady; }

int TMainForm::ShowMessage(const QString& text, const QString& caption, int flags)
{
    return platform::ShowMessage(text, caption, flags);
}

bool TMainForm::RandomOn() { return pmRandom.checked(); }
bool TMainForm::GroupingOn() { return pmGroup.checked(); }
bool TMainForm::SortOn() { return pmSort.checked(); }
bool TMainForm::SortByRating() { return pmSortRating.checked(); }
bool TMainForm::MediaLibraryOn() { return pmMLib.checked(); }
bool TMainForm::TrackListVisible() { return MList.visible(); }

// the options dialog's boxes; the dialog exists from the program's start
bool TMainForm::FollowCursor()
{
    return Options.playFollowsCursor;
}
// Form1 may be null, and then these answer false.
bool TMainForm::ModFilenames() { return Form1 && Form1->cbRename.checked(); }
bool TMainForm::PortableOn() { return Form1 && Form1->btnPortable.checked(); }
bool TMainForm::ByDirectories() { return Form1 && Form1->cbByDir.checked(); }
bool TMainForm::AddNewFilesToList()
{
    return Options.addToList;
}

int TMainForm::GroupTag() { return pmGroup.Tag; }
void TMainForm::SetGroupTag(int tag) { pmGroup.Tag = tag; }
void TMainForm::SetSettingsChanged() { SettingsChanged = true; }

// Fills artist and title from the tags. Returns true when any field differs from a default
// TStreamInfo.
bool TMainForm::ReadTagInfo(const QString& path, QString* artist, QString* title)
{
    metadata::TStreamInfo info;
    ReadTagInfo(path, info);
    *artist = info.Artist;
    *title = info.Title;
    return info != metadata::TStreamInfo();
}

// EntryDuration is given this window as its host.
double TMainForm::GetEntryDuration(const QString& location) { return library::EntryDuration(*this, location); }

// A decoding stream that is never played: only its length is read, then it is freed.
double TMainForm::FileDuration(const QString& location)
{
    return DecodedFileTenths(location, DriveRoot, AudioExts, DtsLoaded, DsdAvailable);
}

// The delete command on the list of playlists: the selected list's file goes to the trash with its row.
void TMainForm::DeleteSelectedPlaylist()
{
    ListItem* row = ListView1.Selected();
    if (!row)
        return;
    const int deleted = row->Index();
    ListItem* playingList = nullptr;
    // The playing list is kept by row pointer because indexes shift after Delete. If the deleted
    // list was the playing one, PlayingListIndex becomes -1.
    if (StreamOpen && PlayingListIndex >= 0) {
        if (PlayingListIndex == deleted)
            PlayingListIndex = -1;
        else
            playingList = ListView1.Item(PlayingListIndex);
    }
    const QString file = library::SubItem(row, library::psFile);
    // Pending background writes finish before the list's file is moved.
    platform::WaitForBackgroundWrites();
    if (!file.isEmpty())
        platform::MoveToTrash(file);
    ListView1.Delete(deleted);
    // ListIndex is shifted past the deleted row. Example: row 2 is deleted and ListIndex 4 becomes
    // 3.
    if (ListIndex == deleted)
        ListIndex = -1;
    else if (ListIndex > deleted)
        --ListIndex;
    PlaylistChanged = false;
    if (playingList) {
        ListView1.SetItemIndex(playingList->Index());  // loads the playing list
        // The index is read again after the shift.
        PlayingListIndex = playingList->Index();
    } else {
        // With no playing list left, the track list is cleared and nothing counts as playing.
        library::ClearTrackList(*this, *this);
        PlayingItem = nullptr;
    }
    if (pmRandom.checked())
        library::InitPlaylistShuffle(*this);
    SettingsChanged = true;
    const int count = ListView1.Count();
    // The empty state shows when no lists remain, or only one list without a file.
    if (count == 0 || (count == 1 && library::SubItem(ListView1.Item(0), library::psFile).isEmpty())) {
        ShowEmptyState();
        return;
    }
    // The selection lands at the same position, or on the last row. Example: row 3 is deleted from
    // four rows, leaving three, so row 2 is selected.
    if (!ListView1.Selected())
        ListView1.SetItemIndex(std::min(deleted, count - 1));
}

void TMainForm::RepaintList() { RedrawAll(); }

