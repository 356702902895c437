// The delete commands: track rows (with or without their files), the whole track list, a list.
#include "shell/form/main_form.h"

#include "lang/language_table.h"
#include "library/delete_entries.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/track_rows.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/message.h"
#include "settings/form/options_form.h"

#include <QFileInfo>
#include <QGuiApplication>

// The menu's delete item enters pmDel_Click with &pmDel_ as sender, so it removes the selected
// rows only. The item on the next line passes &pmTrueDel_, which also deletes the rows' files.
void TMainForm::pmDeleteClick(MenuItem*) { pmDel_Click(&pmDel_); }
void TMainForm::pmTrueDel__Click(MenuItem*) { pmDel_Click(&pmTrueDel_); }

// The sender picks the command. pmClear_ empties the whole track list, but only while MListPanel
// shows. pmDel_ and pmTrueDel_ remove the selected rows unless the playlists have focus. ListView1
// as sender, or pmDel_ while the playlists have focus, deletes the selected playlist instead.
void TMainForm::pmDel_Click(controls::Control* sender)
{
    if (ListBusy || GroupingBusy || !MList.visible())
        return;
    const bool clear = sender == &pmClear_ && MListPanel.visible();
    const bool rows = clear || ((sender == &pmDel_ || sender == &pmTrueDel_) && !PlaylistsFocused);
    if (!rows) {
        // pmTrueDel_ while the playlists have focus matches neither case and does nothing.
        if (sender == &ListView1 || (sender == &pmDel_ && PlaylistsFocused))
            DeleteSelectedPlaylist();
        return;
    }
    if (MList.Count() == 0)
        return;
    const std::vector<int> selected = library::SelectedRows(MList);
    // Clearing goes on without a selection; removing rows needs at least one.
    if (!clear && selected.empty())
        return;
    // ListBusy stays set through the work, so a click arriving meanwhile returns at the first
    // check.
    ListBusy = true;
    QStringList notDeleted;  // what "Phys delete" could not delete
    // The selected index before anything is removed; RowAfterDelete uses it to choose the row to
    // select afterwards.
    const int s = MList.ItemIndex();
    const bool thisListPlays = StreamOpen && PlayingListIndex == ListIndex;
    const bool wasPlaying = PlayStarted && PlayingItem;
    // The playing row is compared by pointer. It stays non-null only if that row survives, and is
    // null from the start when this list does not play.
    ListItem* playingRow = thisListPlays ? MList.Item(CurrentIndex) : nullptr;
    // StreamOpen is cleared first, so the later checks on StreamOpen see no stream unless
    // PlayIndex opens a new one.
    auto stopPlaying = [this] {
        StreamOpen = false;
        StopStream();
    };
    if (clear) {
        if (thisListPlays)
            stopPlaying();
        playingRow = nullptr;
        MList.Clear();
    } else {
        const bool physical = sender == &pmTrueDel_;
        const bool toTrash = Options.deleteToTrash;
        std::vector<int> removed;
        // With a physical delete, a row whose file fails to delete is kept and reported. Example:
        // rows 2, 5 and 7 are selected and the file of row 5 fails, so removed is {2, 7}.
        for (int r : selected) {
            ListItem* row = MList.Item(r);
            if (physical) {
                const QString location = library::SubItem(row, library::tsLocation);
                QString reason;
                if (library::DeleteRowFile(*this, location, toTrash, &reason) == library::FileDeletion::Failed) {
                    // the file stays where it was, and so does its row
                    notDeleted << lang::MessageText(lang::Message::NotDeleted, UiLang)
                                      .arg(library::EntryFile(*this, location), reason);
                    continue;
                }
            }
            if (row == playingRow) {
                stopPlaying();
                playingRow = nullptr;
            }
            removed.push_back(r);
        }
        // Rows are removed together after the loop, so the indexes in selected still name the
        // original rows while the loop reads them.
        library::RemoveRows(MList, removed);
    }
    if (MList.Count() > 0) {
        NextIndex = library::RowAfterDelete(s, playingRow, MList.Count());
        // The playing track was removed, or the list was cleared, while it played here: play
        // resumes at NextIndex, unpaused.
        if (!playingRow && wasPlaying && thisListPlays) {
            PlayIndex();
            if (IsPaused()) {
                SetPaused(false);
                UpdatePlayButton();
            }
        }
        MList.SetItemIndex(NextIndex);
        ArrangeLayout();
        // The stream is open on this list again, either the surviving playing row or the one
        // PlayIndex started, so the play indexes follow NextIndex.
        if (StreamOpen && PlayingListIndex == ListIndex) {
            CurrentIndex = NextIndex;
            PlayingRow = NextIndex;
        }
        PlaylistChanged = true;
        SavePlaylist();
        // The queue and play order are rebuilt unless another list is playing. With Random on, a
        // new order is drawn; otherwise OrderPos restarts at -1.
        if (!(StreamOpen && PlayingListIndex != ListIndex)) {
            library::ClearQueue(*this, *this);
            if (pmRandom.checked())
                library::ResetPlayOrder(*this, *this);
            else
                OrderPos = -1;
        }
        RedrawAll();
        // ListBusy is cleared before the media library part, which may call RefreshMediaLibrary.
        ListBusy = false;
        if (pmMLib.checked()) {
            // the list follows the folder its first existing file lies in
            QString folder;
            // The loop stops at the first row whose file's folder exists.
            for (int r = 0; r < MList.Count() && folder.isEmpty(); ++r) {
                const QString file = library::EntryFile(*this, library::SubItem(MList.Item(r), library::tsLocation));
                if (platform::IsFolder(platform::FolderOf(file)))
                    folder = platform::FolderWithSlash(file);
            }
            ListItem* list = ListView1.Item(ListIndex);
            // If the list's source folder is unchanged, only the folder watch restarts. A new
            // folder is stored and triggers a refresh.
            if (!folder.isEmpty() && folder == library::SubItem(list, library::psSourceFolder)) {
                FolderWatch.clearChanged();
                StartFolderWatch(folder);
            } else if (!folder.isEmpty() && list) {
                library::SetSubItem(list, library::psSourceFolder, folder);
                RefreshMediaLibrary(library::RefreshSender::DeleteCommand);
            }
        }
    } else {
        // The track list is now empty. The other list that is still playing, if any, goes to
        // ForgetEmptiedList; when no lists remain, the empty state shows.
        ListItem* playingList = StreamOpen && PlayingListIndex != ListIndex ? ListView1.Item(PlayingListIndex) : nullptr;
        if (thisListPlays && wasPlaying)
            ShowStoppedState();
        const bool listsLeft = library::ForgetEmptiedList(*this, *this, playingList);
        ListBusy = false;
        if (!listsLeft) {
            ShowEmptyState();
        } else {
            ShowPlaylistsPanel();
            ArrangeLayout();
            UpdateThumb(&ListView1);
            RedrawAll();
        }
    }
    ListBusy = false;
    SettingsChanged = true;
    // Failures are reported together once, one line each, after the rest is done.
    if (!notDeleted.isEmpty())
        ShowMessage(notDeleted.join(u'\n'), lbAbout.Caption, platform::MB_OK | platform::MB_ICONERROR);
}

void TMainForm::BindListCommands()
{
    // pmDel_, pmTrueDel_ and pmClear_ pass themselves as sender; that is how pmDel_Click tells the
    // commands apart.
    pmDel_.OnClick = [this](MenuItem* item) { pmDel_Click(item); };
    pmTrueDel_.OnClick = [this](MenuItem* item) { pmDel_Click(item); };
    pmClear_.OnClick = [this](MenuItem* item) { pmDel_Click(item); };
    pmDelete.OnClick = [this](MenuItem* item) { pmDeleteClick(item); };
    pmTrueDel__.OnClick = [this](MenuItem* item) { pmTrueDel__Click(item); };
    pmAdd.OnClick = pmAdd_.OnClick = [this](MenuItem* item) { pmAddClick(item); };
    pmList.OnClick = [this](MenuItem* item) { pmListClick(item); };
    pmNewlist.OnClick = pmNewList_.OnClick = [this](MenuItem* item) { pmNewlistClick(item); };
    pmClearAll.OnClick = pmClearAll_.OnClick = [this](MenuItem* item) { pmClearAll_Click(item); };
    pmSwitch.OnClick = pmSwitch__.OnClick = [this](MenuItem* item) { pmSwitchClick(item); };
    pmMLib.OnClick = pmMLib__.OnClick = [this](MenuItem* item) { pmMLibClick(item); };
    pmRefresh.OnClick = pmRefresh_.OnClick = [this](MenuItem* item) { pmRefreshClick(item); };
    BindSortCommands();
    BindFindCommands();
    setAcceptDrops(true);
    // the activation refresh: the watch only marks the folder changed
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Activation refreshes only once the window is ready.
            if (state == Qt::ApplicationActive && UiReady)
                RefreshMediaLibrary(library::RefreshSender::Activation);
        });
}
