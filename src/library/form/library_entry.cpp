// Entry points of the playlists called by the start-up and shut-down steps.
#include "shell/form/main_form.h"

#include "library/add_files.h"
#include "library/cue_sheet.h"
#include "library/play_order.h"
#include "library/playlist_file.h"
#include "library/playlists.h"
#include "library/start_list.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/file_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TMainForm::LoadPlaylists()
{
    Step("LoadPlaylists");
    library::LoadPlaylists(*this, *this);
    if (ListIndex >= 0) {
        ScanCoverFolder(true);
        UpdateThumb(&ListView1);
    }
}

void TMainForm::ListView1SelectItem()
{
    ListItem* row = ListView1.Selected();
    if (!Running || AddingFiles || !row || (row->Index() == ListIndex && MList.Count() > 0))
        return;
    if (PlaylistChanged)
        SavePlaylist();
    ListIndex = row->Index();
    CueSheetCounter = 1;
    PlayingItem = nullptr;
    const QString file = library::SubItem(row, library::psFile);
    if (file.isEmpty()) {
        // a new list without a file: the track list empties
        if (StreamOpen && PlayingListIndex == -1) {
            StreamOpen = false;
            StopStream();
            ShowStoppedState();
        }
        library::ClearTrackList(*this, *this);
        UpdateThumb(&MList);  // no rows: no scroll-bar marks
        return;
    }
    if (UiReady && ListMode == library::lmTemporary)
        ListMode = library::lmNormal;
    if (!platform::IsRegularFile(file)) {
        // its file vanished outside the player: the row goes
        DeleteSelectedPlaylist();
        return;
    }
    if (StreamOpen && PlayingListIndex == -1) {
        StreamOpen = false;
        StopStream();
    }
    if (!(UiReady && file == PlaylistFile)) {
        if (UiReady)
            library::ClearTrackList(*this, *this);
        PlaylistFile = file;
        ListView1.setEnabled(false);
        library::LoadPlaylist(*this, *this, this);
        ListView1.setEnabled(true);
        if (UiReady) {
            SettingsChanged = true;
            UpdateThumb(&MList);
            if (MList.Count() > 0 && !StreamOpen)
                ScanCoverFolder(true);
        }
    }
    if (MList.Count() > 0 && ListMode != library::lmTemporary && PlayStarted && PlayingListIndex == -1) {
        PlayIndex();
        if (IsPaused()) {
            SetPaused(false);
            UpdatePlayButton();
        }
    }
    // a list stored in another arrangement than the grouping modes ask for is regrouped or re-sorted
    if (UiReady && MList.Count() > 0
        && !ArrangedAsModesAsk(GroupTag(), pmGroup.checked()))
        pmGroupClick(&ListView1);
}

QString TMainForm::CopyPlaylistIn(const QString& path)
{
    const QString dir = PlaylistsDir();
    if (const std::optional<QString> early = library::TakeStartListCopy(path, dir, [this] { return IsRunning(); }))
        return *early;
    const QString source = platform::AbsoluteFileName(path);
    if (QFileInfo(source).absolutePath() + u'/' == dir)
        return source;
    QDir().mkpath(dir);
    // the free name is new, so the user's own file is only ever read
    const QString copy = dir + library::UniquePlaylistName(*this, *this, library::CaptionFromPath(path), false);
    return library::CopyPlaylistIn(source, copy, [this] { return IsRunning(); }) ? copy : QString();
}

void TMainForm::AdoptCommandLinePlaylist(const QString& path)
{
    const QString copy = CopyPlaylistIn(path);
    if (!copy.isEmpty() && PlaylistFile != copy) {
        PlaylistFile = copy;
        SettingsChanged = true;
    }
}

// A file handed over from outside joins the current list or starts a list of its own; a playlist
// is copied into the playlists folder and that copy becomes the current list.
void TMainForm::OpenShellFile(const QString& path)
{
    Step("OpenShellFile");
    const QString abs = platform::IsAddress(path) ? path : QFileInfo(path).absoluteFilePath();
    if (library::GetFileKind(abs, Kinds) == library::fkPlaylist) {
        const QString copy = CopyPlaylistIn(abs);
        if (copy.isEmpty())
            return;
        int index = -1;
        for (int r = 0; r < ListView1.Count() && index < 0; ++r)
            if (library::SubItem(ListView1.Item(r), library::psFile) == copy)
                index = r;
        if (index < 0) {
            ListItem* row = ListView1.Add();
            row->Caption = library::CaptionFromPath(copy);
            row->SubItems = QStringList{copy, QString()};  // psFile, psSourceFolder
            index = row->Index();
        }
        // the switching handler loads the copy, which is then an ordinary list of the player's
        PlaylistFile.clear();
        ListIndex = -1;
        ListView1.SetItemIndex(index);
        SettingsChanged = true;
        if (MList.Count() > 0 && !StreamOpen) {  // not empty, and the handler did not go on with it
            NextIndex = 0;
            MList.SetItemIndex(0);
            if (pmRandom.checked())
                library::ResetPlayOrder(*this, *this);
            PlaySelected();
        }
        return;
    }
    const QString folder = platform::IsAddress(abs) ? QString() : QFileInfo(abs).absolutePath() + u'/';
    OpenDialog1.InitialDir = folder;
    const bool add = AddNewFilesToList();
    if (MList.Count() > 0 && add) {
        if (ByDirectories()) {
            for (int r = 0; r < ListView1.Count(); ++r)
                if (library::SubItem(ListView1.Item(r), library::psSourceFolder) == folder) {
                    ListView1.SetItemIndex(r);
                    break;
                }
        }
        AddToCurrentList(abs);
        RedrawAll();
        return;
    }
    // a new list for the file, named after its folder; written only when new files join lists
    QString caption = library::UniquePlaylistName(
        *this, *this, folder.isEmpty() ? abs.left(1) : library::ListNameForFolder(folder), false);
    caption.chop(QStringLiteral(".m3u8").size());
    ListItem* row = ListView1.Add();
    row->Caption = caption;
    row->SubItems = QStringList{QString(), QString()};
    ListView1.SetItemIndex(row->Index());
    ListOrderPos = -1;
    SortPlaylists();
    SettingsChanged = true;
    ShowListControls();
    AddFiles({abs}, false);
    NextIndex = CurrentIndex = 0;
    library::SetSubItem(row, library::psSourceFolder, folder);
    PlayingListIndex = ListIndex = row->Index();
    ScanCoverFolder(true);  // the file's folder: one list per folder scans no folder as it plays
    ArrangeLayout();
    MList.SetItemIndex(0);
    if (pmRandom.checked())
        library::ResetPlayOrder(*this, *this);  // the new list's own random order, from its first entry
    PlaySelected();
    if (add) {
        ListMode = pmMLib.checked() ? library::lmNormal : library::lmFilesAdded;
        PlaylistFile = PlaylistsDir() + row->Caption + QStringLiteral(".m3u8");
        library::SetSubItem(row, library::psFile, PlaylistFile);
    } else {
        PlaylistChanged = false;
    }
    if (UiReady)
        RedrawAll();
}

bool TMainForm::SavePlaylist()
{
    Step("SavePlaylist");
    if (PlaylistFile.isEmpty())
        return true;
    // the flush of a long list is not waited for, except on the way out
    if (!Running)
        return library::SavePlaylist(*this, *this);
    return library::SavePlaylistInBackground(*this, *this, this);
}

library::TFileKind TMainForm::GetFileKind(const QString& path) { return library::GetFileKind(path, Kinds); }

bool TMainForm::ExamineRowForEmbeddedCue(ListItem* row)
{
    if (!row)
        return false;
    const bool wasCurrent = StreamOpen && row->Index() == CurrentIndex;
    ListItem* playing = StreamOpen && !wasCurrent ? PlayingItem : nullptr;
    const QString file = library::ExpandPortablePath(*this, library::SubItem(row, library::tsLocation));
    if (!library::ExamineRowForCueSheet(*this, *this, row))
        return false;
    if (!MList.Selected()) {
        // the file's row was the list's only row: its first track takes its place
        const QString prefix = file + u'|';
        for (int r = 0; r < MList.Count(); ++r)
            if (library::ExpandPortablePath(*this, library::SubItem(MList.Item(r), library::tsLocation)).startsWith(prefix)) {
                MList.SetItemIndex(r);
                break;
            }
    }
    // the import replaced the playing file's row by its tracks: the open stream played all of them
    if (wasCurrent) {
        StreamOpen = false;
        StopStream();
    }
    NextIndex = MList.ItemIndex();
    if (playing && playing->Owner() == &MList) {
        CurrentIndex = playing->Index();
    } else if (PlayStarted) {
        PlayIndex();
        if (IsPaused()) {
            SetPaused(false);
            UpdatePlayButton();
        }
    }
    PlaylistChanged = true;
    SetGroupTag(library::ListHost::laAsStored);
    pmGroupClick(nullptr);
    return true;
}
