#pragma once
// The list and play state that the playlist logic works on, and what it needs from the window.
// TMainForm holds one ListState and implements ListHost; tests use both headless.
#include "controls/list_view.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace library {

// What a location is (GetFileKind).
enum TFileKind : int {
    fkUnknown = 0,
    fkAudio = 1,     // a file or address the audio engine opens
    fkPlaylist = 2,  // ".m3u", ".m3u8"
    fkCueSheet = 3,
    fkDShow = 5,     // an address for the video add-on
    fkCueTrack = 6,  // path|start|end[*title]
    fkMidi = 8,
    fkVideo = 9,
};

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

struct ListState {
    controls::ListView* MList = nullptr;      // track rows of the current list
    controls::ListView* ListView1 = nullptr;  // one row per playlist file

    // list state
    QString PlaylistFile;
    bool PlaylistChanged = false;
    int ListIndex = -1;
    int PlayingListIndex = -1;
    bool ListBusy = false;
    TListMode ListMode = lmNormal;
    int CueSheetCounter = 1;
    // Lines of the loaded list file that make no row but stay in the file when it is saved.
    struct UnlistedLines {
        QString file;  // the list file they came from
        QStringList lines;
    } Unlisted;

    // play order
    std::vector<int> PlayOrder;
    int OrderPos = -1;
    std::vector<int> ListOrder;
    int ListOrderPos = -1;
    int QueueLength = 0;
    bool QueueFinished = false;

    // playing state the order reads
    int NextIndex = -1;
    int CurrentIndex = -1;
    bool StreamOpen = false;
    controls::ListItem* PlayingItem = nullptr;  // a row of the shown list has played
    int PlayingRow = -1;
    bool UserPicked = false;
    int PointA = 0;  // tenths; 0 = unset
    int PointB = 0;

    // environment, set once at start
    FileKindContext Kinds;
    QString AudioExts;  // addable masks, "*.cue;" included
    QString AppDir;     // with a trailing "/"
    QString DriveRoot;  // portable mode's drive: mount root of the program folder, with "/"

    QString PlaylistsDir() const { return AppDir + QStringLiteral("playlists/"); }
};

// The window side of list operations. Defaults fit a headless run (tools, tests, benchmarks).
class ListHost {
public:
    virtual ~ListHost() = default;

    virtual bool Running() { return true; }
    virtual bool WindowUp() { return false; }
    virtual void ProcessMessages() {}
    virtual int ShowMessage(const QString& text, const QString& caption, int flags);

    // modes that live in menu items and option controls
    virtual bool RandomOn() { return false; }        // pmRandom
    virtual bool FollowCursor() { return false; }    // cbPlayFollowCursor
    virtual bool ModFilenames() { return false; }    // cbRename
    virtual bool GroupingOn() { return false; }      // pmGroup
    virtual bool SortOn() { return false; }          // pmSort
    virtual bool SortByRating() { return false; }    // pmSortRating
    virtual bool PortableOn() { return false; }      // btnPortable
    virtual bool ByDirectories() { return false; }   // cbByDir
    virtual bool AddNewFilesToList() { return false; }  // cbAdd2List
    virtual bool MediaLibraryOn() { return false; }  // pmMediaLib
    virtual bool TrackListVisible() { return true; } // MList.Visible
    virtual bool GoingBack() { return false; }       // pmPrev.Tag 1
    virtual void ClearPrevTag() {}
    virtual int GroupTag() { return groupTag_; }     // pmGroup.Tag
    virtual void SetGroupTag(int tag) { groupTag_ = tag; }
    virtual void SetSettingsChanged() {}

    // track information: false when the file has no readable tags
    virtual bool ReadTagInfo(const QString& path, QString* artist, QString* title);
    // length of an entry in tenths: addresses 0, CUE references end - start, files FileDuration
    virtual double GetEntryDuration(const QString& location);
    virtual double FileDuration(const QString& path);

    // window glue the loader calls on its way
    virtual void ShowListControls() {}
    virtual void ArrangeLayout() {}
    virtual void ShowMainWindow() {}
    virtual void RepaintList() {}
    virtual void UpdateNowPlayingInfo() {}
    virtual void RefreshMediaLibrary() {}
    virtual void ShowEmptyState() {}
    virtual void ScrollIntoView(controls::ListView*, int) {}
    virtual void FixTitleColumnWidth() {}
    virtual void SortPlaylists() {}
    virtual void ForgetCoverCandidates() {}
    // The delete command on the list of playlists (deletes the selected list's file and its row).
    virtual void DeleteSelectedPlaylist() {}

private:
    int groupTag_ = 0;
};

// Sub-item i of a row, empty when the row has fewer.
inline QString SubItem(const controls::ListItem* row, int i)
{
    return row && i >= 0 && i < row->SubItems.size() ? row->SubItems[i] : QString();
}
void SetSubItem(controls::ListItem* row, int i, const QString& text);

}  // namespace library
