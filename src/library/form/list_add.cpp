// Adding to the lists from the window: drops, the "Add" and "Playlists" commands, a file opened
// from outside.
#include "shell/form/main_form.h"

#include "library/add_files.h"
#include "library/playlist_file.h"
#include "library/playlists.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/file_name.h"
#include "platform/folder_list.h"
#include "platform/runtime.h"
#include "settings/form/options_form.h"
#include "settings/options_logic.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {

// The local paths of a drop, whole; addresses and other URLs are not files to add.
QStringList droppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths << platform::LocalFileOf(url);
    return paths;
}

// A drop while rows are being read or added waits for that to end: the adders' loops let the event
// loop run, and a second adder inside them would change the list under the first.
void dropWhenListFree(TMainForm& f, const QStringList& paths)
{
    constexpr int kRetryMs = 50;
    if (f.ListBusy || f.GroupingBusy || f.AddingFiles) {
        QTimer::singleShot(kRetryMs, &f, [&f, paths] { dropWhenListFree(f, paths); });
        return;
    }
    f.DropFiles(paths);
}

}  // namespace

// The list loops call this after every path: the event loop runs every few milliseconds, and while
// rows keep coming the window repaints about ten times a second, never once per row.
void TMainForm::ProcessMessages()
{
    static constexpr qint64 kEventGapMs = 8, kRepaintGapMs = 100;
    static QElapsedTimer sinceEvents, sinceRepaint;
    if (!sinceEvents.isValid() || sinceEvents.elapsed() >= kEventGapMs) {
        QCoreApplication::processEvents();
        sinceEvents.start();
    }
    // rows being added or loaded show as they come
    if ((AddingFiles || ListBusy) && UiReady && (!sinceRepaint.isValid() || sinceRepaint.elapsed() >= kRepaintGapMs)) {
        RedrawAll();
        sinceRepaint.start();
    }
}

int TMainForm::AddFiles(const QStringList& paths, bool noFolderList)
{
    return library::AddFiles(*this, *this, paths, noFolderList);
}

int TMainForm::AddFolder(const QString& folder, bool noRecurse)
{
    return library::AddFolder(*this, *this, folder, noRecurse);
}

bool TMainForm::IncludeSubdirs() { return Form1 && Form1->cbSubdir.checked(); }
QString TMainForm::OpenDialogFolder() { return OpenDialog1.InitialDir; }
void TMainForm::ShowPlaylistsPanel()
{
    if (!PlaylistsShown())
        TogglePlaylistsPanel();
}

void TMainForm::ShowListControls()
{
    // only the empty state hides the track list; a list shown in another layout keeps that layout
    if (MList.visible())
        return;
    for (MenuItem* item : ListCommands())
        item->setVisible(true);
    pmRefresh.setVisible(!pmMLib.checked());
    pmRefresh_.setVisible(!pmMLib.checked());
    lbAbout.setVisible(false);
    lbProgress.setVisible(true);
    lbTitle.setVisible(true);
    MList.setVisible(true);
    MListPanel.setVisible(true);
    ShowBottomButtons();
    if (!PlaylistsFocused)
        FocusedList = &MList;
}

void TMainForm::AddToCurrentList(const QString& path)
{
    if (AddNewFilesToList())
        ListMode = library::lmNormal;
    int found = -1;
    for (int r = 0; r < MList.Count() && found < 0; ++r)
        if (library::ExpandPortablePath(*this, library::SubItem(MList.Item(r), library::tsLocation)) == path)
            found = r;
    if (found >= 0) {
        NextIndex = found;
        MList.SetItemIndex(found);
        ScrollIntoView(&MList, found);
    } else {
        const int before = MList.Count();
        if (AddFiles({path}, false) > 0) {
            if (ModFilenames())
                RenameFilesToCaptions(before);
            SetGroupTag(laAsStored);
            ReselectRow = before;
            NextIndex = before;
            pmGroupClick(nullptr);
            ScanCoverFolder(true);
        }
    }
    PlaySelected();
}

bool TMainForm::DropSideFile(const QString& name)
{
    const library::SideFileKind kind = library::SideFileKindOf(name);
    if (!StreamOpen || !platform::IsRegularFile(name) || kind == library::SideFileKind::None)
        return false;
    // a picture is taken only where its cover can show: with the taskbar button on, in minimalist
    // mode, or in the window outside the other compact modes and the visualisation
    const bool coverShows = pmMinimalist.checked() || pmTaskbar.checked() || !(pmMini_.checked() || VisPanel.visible());
    if (kind == library::SideFileKind::Image && !(pmShowCover.checked() && coverShows))
        return true;
    const QString target
        = library::SideFileTarget(CurrentPath, kind, u'.' + QFileInfo(name).suffix(), NowArtist, NowAlbum);
    if (target.isEmpty() || !library::CopyReplacing(name, target))
        return true;  // a failed copy is not reported
    if (kind == library::SideFileKind::Image) {
        // the picture is new to the folder's listing, and may replace the one shown under its name
        ScanCoverFolder(true);
        CoverSearchNeeded = true;
        FindCover();
    } else {
        LyricsLoaded = false;
        ResetLyricCandidate();
        ReloadLyrics();
    }
    return true;
}

void TMainForm::DropFiles(const QStringList& names)
{
    if (names.isEmpty())
        return;
    const bool autoPlay = !StreamOpen && MList.Count() == 0;
    const int before = MList.Count();
    if (names.size() == 1 && DropSideFile(names.first()))
        return;
    if (!(MListPanel.visible() || !MList.visible()))
        return;
    if (before == 0) {
        const QFileInfo first(names.first());
        OpenDialog1.InitialDir = platform::WithSlash(first.isDir() ? first.absoluteFilePath() : first.absolutePath());
    }
    QStringList playlists;
    library::AddDroppedPaths(*this, *this, names, &playlists);
    for (const QString& list : std::as_const(playlists))
        if (Running)
            library::ImportPlaylistFile(*this, *this, list);
    TakeAddedRows(before, autoPlay, autoPlay && Options.autoPlay);
}

bool TMainForm::OpenShellFolder(const QString& folder)
{
    // a first start has no list yet for the rows to join (the empty state's drop makes one too)
    if (ListView1.Count() == 0)
        NewPlaylist();
    const int before = MList.Count();
    if (before == 0)
        OpenDialog1.InitialDir = platform::WithSlash(QFileInfo(folder).absoluteFilePath());
    AddFolder(folder, false);
    return TakeAddedRows(before, !StreamOpen && before == 0, true);
}

bool TMainForm::TakeAddedRows(int before, bool wasIdle, bool play)
{
    // a close while the rows came freed the engine and the window's pictures: nothing plays or paints
    if (!Running || MList.Count() <= before)
        return false;
    if (ListMode == library::lmTemporary)
        ListMode = library::lmNormal;
    if (ModFilenames())
        RenameFilesToCaptions(before);
    SetGroupTag(laAsStored);
    if (pmRandom.checked() && wasIdle)
        before = platform::RandomBelow(MList.Count());
    // while another list's track plays, its play order stays as it is
    const bool otherListPlays = StreamOpen && PlayingListIndex != ListIndex;
    ReselectRow = otherListPlays ? -1 : before;
    pmGroupClick(otherListPlays ? &MListPanel : nullptr);
    ScanCoverFolder(true);
    if (play) {
        NextIndex = MList.ItemIndex();
        PlaySelected();
    }
    RedrawAll();
    return true;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    const bool accepting = MListPanel.visible() || !MList.visible() || StreamOpen;
    if (accepting && !droppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    if (!(MListPanel.visible() || !MList.visible() || StreamOpen)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // taken once the drop event has returned: the adding lets the event loop run, and a close
    // inside the drop's own handling would leave the window system's drag state on a closed window
    QMetaObject::invokeMethod(
        this, [this, paths = droppedPaths(event->mimeData())] { dropWhenListFree(*this, paths); },
        Qt::QueuedConnection);
}

void TMainForm::pmAddClick(MenuItem*)
{
    Step("pmAddClick");
    if (pmMini_.checked() && !StreamOpen && MList.Count() == 0)
        pmMiniClick(&MListPanel);
    // the add page waits until an address being opened has answered
    if (ListBusy || GroupingBusy || Connecting || (MList.visible() && !MListPanel.visible()))
        return;
    if (!Form1)
        return;
    Form1->SetMode(settings::omAdd);  // "Add Folder or URL"
    ShowOptionsPage();
    ShowOptionsForm();
}

void TMainForm::pmListClick(MenuItem* sender)
{
    if (MListPanel.visible()) {
        TogglePlaylistsPanel();
        return;
    }
    if (pmMini_.checked())
        pmMiniClick(&MListPanel);
    if (VisPanel.visible())
        pmVisionClick(sender);
    if (Options.lrcPanel.shown && !Options.listPanel.shown && !Options.win10.shown)
        pmLrcPanelClick(&pmList);
    if (NowPlayingChosen())
        pmPlayingClick(&pmPlaying);
    if (!MListPanel.visible() && !Options.listPanel.shown)
        MListPanel.setVisible(true);
    ArrangeLayout();
    RedrawAll();
}
