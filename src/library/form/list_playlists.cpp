// The list of playlists in the window: new lists, auto switching, the panel, "Clear all" and the
// empty state of a player without lists.
#include "shell/form/main_form.h"

#include "lang/language_table.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/playlists.h"
#include "library/track_rows.h"
#include "platform/background_write.h"
#include "platform/file_name.h"
#include "settings/form/options_form.h"

namespace {

// The panel caption a new list is named after.
QString NewListCaption(const TMainForm& f)
{
    // The text is looked up by pnList's name in the main window's table for UiLang.
    return lang::TableText(lang::TextWindow::Main, f.pnList.Name, lang::TextProperty::Caption, f.UiLang);
}

}  // namespace

void TMainForm::NewPlaylist() { library::NewPlaylist(*this, *this, NewListCaption(*this)); }

// Only while the track panel shows. The first list without a file is reused; only when there is
// none is a list created and searched again.
void TMainForm::pmNewlistClick(MenuItem*)
{
    if (!MListPanel.visible())
        return;
    ShowPlaylistsPanel();
    int row = library::FirstFilelessPlaylist(*this);
    if (row < 0) {
        NewPlaylist();
        row = library::FirstFilelessPlaylist(*this);
    }
    ListView1.SetItemIndex(row);
    ScrollIntoView(&ListView1, row);
}

void TMainForm::SelectNextPlaylist()
{
    Step("SelectNextPlaylist");
    const int row = library::NextPlaylistRow(*this);
    // A negative row means no other list to switch to.
    if (row < 0)
        return;
    ListView1.SetItemIndex(row);
    ScrollIntoView(&ListView1, row);
}

// Both switch items toggle together. Turning switching on turns track play off and repeat on, then
// applies the change through r2_repeatMouseUp.
void TMainForm::pmSwitchClick(MenuItem*)
{
    Step("pmSwitchClick");
    if (!UiReady)
        return;
    const bool on = !pmSwitch.checked();
    pmSwitch.setChecked(on);
    pmSwitch__.setChecked(on);
    if (on && (pmTrackPlay.checked() || !pmRepeat.checked())) {
        pmTrackPlay.setChecked(false);
        pmRepeat.setChecked(true);
        r2_repeatMouseUp(nullptr);
    }
    SettingsChanged = true;
}

void TMainForm::TogglePlaylistsPanel()
{
    Step("TogglePlaylistsPanel");
    // Before the window is ready, the panel is always shown.
    SetPlaylistsShown(UiReady ? !PlaylistsShown() : true);
    if (PlaylistsShown()) {
        if (ListIndex >= 0 && ListIndex < ListView1.Count())
            ListView1.SetItemIndex(ListIndex);
        // The playlists take focus only in a ready window.
        PlaylistsFocused = UiReady;
    } else {
        PlaylistsFocused = false;
        // Hiding the panel restores the track selection to NextIndex.
        if (MList.Count() > 0 && NextIndex >= 0)
            MList.SetItemIndex(NextIndex);
    }
    if (UiReady) {
        ArrangeLayout();
        RedrawAll();
        SettingsChanged = true;
    }
}

// Stops any stream, clears every play and list index, empties the playlists and hides the list
// controls, leaving only lbAbout. Before the window is ready it stops after that.
void TMainForm::ShowEmptyState()
{
    Step("ShowEmptyState");
    if (StreamOpen) {
        StreamOpen = false;
        StopStream();
        ShowStoppedState();
    }
    CurrentTitle.clear();
    CurrentPath.clear();
    PlayingItem = nullptr;
    PlayingRow = -1;
    PlayingListIndex = -1;
    ListIndex = -1;
    ListView1.Clear();
    StopFolderWatch();
    FolderWatch.clearChanged();
    // "Sort" and "Random" stay: they are choices for the list to come
    for (MenuItem* item : ListCommands())
        item->setVisible(false);
    for (MenuItem* item : {&pmRefresh, &pmRefresh_, &pmFind})
        item->setVisible(false);
    for (Label* control : {&l_prev, &l_play, &l_stop, &l_next, &lbProgress, &lbTitle})
        control->setVisible(false);
    MList.setVisible(false);
    MListPanel.setVisible(false);
    ArrangeLayout();
    lbAbout.setVisible(true);
    if (!UiReady)
        return;
    if (ViewMode == 4) {
        ShowAnimatedCover();
    } else {
        // the last track's cover must not stay behind the program's name
        StopCoverAnimator();
        ApplyBackdrop();
        CoverShown = false;
    }
    RedrawAll();
}

// The commands hidden in the empty state.
std::vector<MenuItem*> TMainForm::ListCommands()
{
    return {&pmList,  &pmNewlist,   &pmLocate,      &pmTrackPlay,  &pmRepeat, &pmSwitch, &pmSwitch__, &pmGroup,
            &pmGroup__, &pmListGroup, &pmListGroup__, &pmSortRating, &pmMLib,   &pmMLib__, &pmAllInOne};
}

// Guarded like the delete command. The stream stops, the track list is cleared, and pending writes
// finish before each list's file is removed; then the empty state shows.
void TMainForm::pmClearAll_Click(MenuItem*)
{
    if (!MListPanel.visible() || ListBusy || GroupingBusy)
        return;
    if (StreamOpen) {
        StreamOpen = false;
        StopStream();
        ShowStoppedState();
    }
    library::ClearTrackList(*this, *this);
    platform::WaitForBackgroundWrites();
    for (int r = 0; r < ListView1.Count(); ++r) {
        const QString file = library::SubItem(ListView1.Item(r), library::psFile);
        if (!file.isEmpty())
            platform::RemoveFile(file);
    }
    ShowEmptyState();
}
