#pragma once
// The list and play state that the playlist logic works on, and what it needs from the window.
// TMainForm holds one ListState and implements ListHost; tests use both headless.
#include "controls/list_view.h"
#include "library/player.h"
#include "platform/address.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace library {

// What a location is (GetFileKind).
using TFileKind = platform::TFileKind;
using enum platform::TFileKind;

// What GetFileKind reads besides the location: the add-on flags and the masks collected at start.
struct FileKindContext {
    QString PluginExts;    // masks of the format plug-ins ("*.flac;*.ape;")
    QString VideoExts;     // video and DirectShow masks
    QString VideoCaption;  // the "Video" association check box caption: "Video(mp4;mkv;)"
    bool MidiLoaded = false;
    bool DShowReady = false;
};

// What the current list is.
enum TListMode : int {
    lmNormal = 0,
    lmFilesAdded = 1,  // files were just added to it
    lmTemporary = 2,   // made for a file opened from outside
};

// The shown list is what the player plays from: the play state is its base.
struct ListState : Player {
    controls::ListView* ListView1 = nullptr;  // one row per playlist file

    // list state
    QString PlaylistFile;
    bool PlaylistChanged = false;
    int ListIndex = -1;
    int PlayingListIndex = -1;
    bool ListBusy = false;
    TListMode ListMode = lmNormal;
    int CueSheetCounter = 1;
    bool AddingFiles = false;  // the adders' loop runs: switching lists waits
    int ReselectRow = -1;      // the row the grouping command selects afterwards (the first new row)
    // Lines of the loaded list file that make no row but stay in the file when it is saved.
    struct UnlistedLines {
        QString file;  // the list file they came from
        QStringList lines;
    } Unlisted;
    // List files found read-only and told so: the user made them so, and is not told at every save.
    QSet<QString> ReadOnlyListsTold;

    // the shuffled order of playlists
    std::vector<int> ListOrder;
    int ListOrderPos = -1;

    // environment, set once at start
    FileKindContext Kinds;
    QString AudioExts;  // addable masks, "*.cue;" included
    QString AppDir;     // with a trailing "/"
    QString DriveRoot;  // portable mode's drive: mount root of the program folder, with "/"

    QString PlaylistsDir() const { return AppDir + QStringLiteral("playlists/"); }
};

// The window side of list operations. TMainForm is the one implementation in the program; every
// hook is pure so that a window which does not answer one fails to build instead of saying "off".
class ListHost {
public:
    virtual ~ListHost() = default;

    virtual bool IsRunning() = 0;  // Running: false once the program closes
    virtual bool WindowUp() = 0;   // UiReady
    virtual void ProcessMessages() = 0;
    virtual int ShowMessage(const QString& text, const QString& caption, int flags) = 0;

    // modes that live in menu items and option controls
    virtual bool RandomOn() = 0;           // pmRandom
    virtual bool FollowCursor() = 0;       // cbPlayFollowCursor
    virtual bool ModFilenames() = 0;       // cbRename
    virtual bool GroupingOn() = 0;         // pmGroup
    virtual bool SortOn() = 0;             // pmSort
    virtual bool SortByRating() = 0;       // pmSortRating
    virtual bool PortableOn() = 0;         // btnPortable
    virtual bool ByDirectories() = 0;      // cbByDir
    virtual bool AddNewFilesToList() = 0;  // cbAdd2List
    virtual bool IncludeSubdirs() = 0;     // cbSubdir
    virtual bool MediaLibraryOn() = 0;     // pmMLib
    virtual bool TrackListVisible() = 0;   // MList.Visible
    // how the loaded list's rows stand, as its header said
    enum ListArrangement : int { laAsStored = 0, laGrouped = 1, laSorted = 2 };
    // Whether rows standing so are as the grouping mode asks (grouped, else sorted).
    static bool ArrangedAsModesAsk(int arrangement, bool grouping)
    {
        return arrangement == (grouping ? laGrouped : laSorted);
    }
    virtual int GroupTag() = 0;
    virtual void SetGroupTag(int tag) = 0;
    virtual void SetSettingsChanged() = 0;

    // track information: false when the file has no readable tags
    virtual bool ReadTagInfo(const QString& path, QString* artist, QString* title) = 0;
    // length of an entry in tenths (EntryDuration gives the rule); FileDuration of a file
    virtual double GetEntryDuration(const QString& location) = 0;
    virtual double FileDuration(const QString& path) = 0;

    // window glue the loader calls on its way
    virtual void ShowListControls() = 0;
    virtual void ArrangeLayout() = 0;
    virtual void ShowMainWindow() = 0;
    virtual void RepaintList() = 0;
    virtual void UpdateNowPlayingInfo() = 0;
    virtual void RefreshMediaLibrary() = 0;
    virtual void ShowEmptyState() = 0;
    virtual void ScrollIntoView(controls::ListView* list, int row) = 0;
    virtual void FixTitleColumnWidth() = 0;
    virtual void SortPlaylists() = 0;
    virtual void ForgetCoverCandidates() = 0;
    // The delete command on the list of playlists (deletes the selected list's file and its row).
    virtual void DeleteSelectedPlaylist() = 0;

    // what the adders need besides
    virtual QString OpenDialogFolder() = 0;  // OpenDialog1.InitialDir: the folder files were added from
    virtual void NewPlaylist() = 0;          // a new, file-less list named after the panel caption
    virtual void ShowPlaylistsPanel() = 0;   // the playlists panel, when hidden
    virtual void StartFolderWatch(const QString& folder) = 0;
};

// An entry's length in tenths: addresses 0, CUE references end - start, files the host's FileDuration.
double EntryDuration(ListHost& h, const QString& location);
// The same rule with the files' lengths (tenths) from fileDuration; a reference ending before it starts is 0.
double EntryDuration(const QString& location, const std::function<double(const QString&)>& fileDuration);

// Sub-item i of a row, empty when the row has fewer.
inline QString SubItem(const controls::ListItem* row, int i)
{
    return row && i >= 0 && i < row->SubItems.size() ? row->SubItems[i] : QString();
}
void SetSubItem(controls::ListItem* row, int i, const QString& text);

}  // namespace library
