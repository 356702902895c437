/*
 * This test double implements library::ListHost. Every mode query returns a public field, and
 * every window call either records its name in glue, bumps a counter, or collects its argument.
 * Tests set modes before calling the list logic and check afterwards what it asked of the window.
 * Lists holds the ListState together with the two views it points at: MList for tracks and
 * ListView1 for playlists. It also has helpers that fill rows and read them back. The callbacks
 * onProcessMessages and newPlaylist let a test act inside the logic's event-loop turns or its
 * request for a new playlist.
 */
#pragma once
// A headless host for the list logic: modes as plain fields, messages and calls recorded.
#include "library/list_state.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

namespace listtest {

struct Host : library::ListHost {
    // By default the program runs, the window is up and the track list shows. Every other mode is
    // off until a test sets it.
    bool running = true, windowUp = true, random = false, followCursor = false, modNames = false;
    bool grouping = false, sort = false, sortByRating = false, portable = false;
    bool byDirectories = false, addNewFiles = false, mediaLibrary = false, trackListVisible = true;
    bool includeSubdirs = false;
    // The folder OpenDialogFolder returns.
    QString openDialogFolder;
    QStringList watched;  // folders StartFolderWatch was given
    // GroupTag reads this value and SetGroupTag writes it, so a test can see what the logic
    // stored.
    int groupTag = 0;
    // The text of every ShowMessage call, in order.
    QStringList messages;
    // These count SetSettingsChanged, DeleteSelectedPlaylist and ShowEmptyState calls.
    int settingsChanged = 0, deleteCalls = 0, emptyStateCalls = 0;
    QStringList glue;  // the window glue calls, in order
    QHash<QString, double> durations;              // path -> tenths
    QHash<QString, QPair<QString, QString>> tags;  // path -> artist, title

    bool IsRunning() override { return running; }
    bool WindowUp() override { return windowUp; }
    std::function<void()> onProcessMessages;  // what the event loop does while the list logic lets it run
    // There is no real event loop here. A turn only runs the test's callback, when one is set,
    // which lets a test change rows between the logic's slices.
    void ProcessMessages() override
    {
        if (onProcessMessages)
            onProcessMessages();
    }
    // The caption and flags are ignored, and the answer is always 1.
    int ShowMessage(const QString& text, const QString&, int) override { messages << text; return 1; }
    bool RandomOn() override { return random; }
    bool FollowCursor() override { return followCursor; }
    bool ModFilenames() override { return modNames; }
    bool GroupingOn() override { return grouping; }
    bool SortOn() override { return sort; }
    bool SortByRating() override { return sortByRating; }
    bool PortableOn() override { return portable; }
    bool ByDirectories() override { return byDirectories; }
    bool AddNewFilesToList() override { return addNewFiles; }
    bool IncludeSubdirs() override { return includeSubdirs; }
    bool MediaLibraryOn() override { return mediaLibrary; }
    bool TrackListVisible() override { return trackListVisible; }
    int GroupTag() override { return groupTag; }
    void SetGroupTag(int tag) override { groupTag = tag; }
    void SetSettingsChanged() override { ++settingsChanged; }
    // Only paths in tags give an answer. For any other path it returns false and leaves artist and
    // title untouched.
    bool ReadTagInfo(const QString& path, QString* artist, QString* title) override
    {
        if (!tags.contains(path))
            return false;
        *artist = tags[path].first;
        *title = tags[path].second;
        return true;
    }
    // The duration comes from library::EntryDuration with this host.
    double GetEntryDuration(const QString& location) override { return library::EntryDuration(*this, location); }
    // Paths not in durations give 0.
    double FileDuration(const QString& path) override { return durations.value(path, 0); }
    // The call is recorded, and the track list is also marked visible, so later TrackListVisible
    // queries see the change.
    void ShowListControls() override
    {
        glue << QStringLiteral("ShowListControls");
        trackListVisible = true;
    }
    void ArrangeLayout() override { glue << QStringLiteral("ArrangeLayout"); }
    void ShowMainWindow() override { glue << QStringLiteral("ShowMainWindow"); }
    void RepaintList() override { glue << QStringLiteral("RepaintList"); }
    void UpdateNowPlayingInfo() override { glue << QStringLiteral("UpdateNowPlayingInfo"); }
    void RefreshMediaLibrary() override { glue << QStringLiteral("RefreshMediaLibrary"); }
    void ShowEmptyState() override { ++emptyStateCalls; }
    void ScrollIntoView(controls::ListView*, int row) override { glue << QStringLiteral("ScrollIntoView %1").arg(row); }
    void FixTitleColumnWidth() override { glue << QStringLiteral("FixTitleColumnWidth"); }
    void SortPlaylists() override { glue << QStringLiteral("SortPlaylists"); }
    void ForgetCoverCandidates() override { glue << QStringLiteral("ForgetCoverCandidates"); }
    void DeleteSelectedPlaylist() override { ++deleteCalls; }
    QString OpenDialogFolder() override { return openDialogFolder; }
    std::function<void()> newPlaylist;  // the window's NewPlaylist, set by tests that own a state
    // The call is recorded before the callback runs, so glue shows NewPlaylist even when the
    // callback adds further calls.
    void NewPlaylist() override
    {
        glue << QStringLiteral("NewPlaylist");
        if (newPlaylist)
            newPlaylist();
    }
    void ShowPlaylistsPanel() override { glue << QStringLiteral("ShowPlaylistsPanel"); }
    void StartFolderWatch(const QString& folder) override { watched << folder; }
};

// A state with its two list views.
struct Lists {
    // The views are named "MList" and "ListView1", matching the state fields they fill.
    controls::ListView mlist{QStringLiteral("MList")}, lists{QStringLiteral("ListView1")};
    library::ListState s;
    // The state is wired to both views. Its audio and plugin extension lists are filled as
    // semicolon-separated patterns.
    Lists()
    {
        s.MList = &mlist;
        s.ListView1 = &lists;
        s.AudioExts = QStringLiteral("*.mp3;*.flac;*.ogg;*.wav;*.cue;");
        s.Kinds.PluginExts = QStringLiteral("*.flac;*.ape;");
    }
    // n plain rows "r0".."r(n-1)"
    void rows(int n)
    {
        // Each row gets seven sub-items, with its location at index 0.
        for (int i = 0; i < n; ++i) {
            controls::ListItem* r = mlist.Add();
            r->Caption = QStringLiteral("r%1").arg(i);
            r->SubItems = QStringList{QStringLiteral("/m/r%1.mp3").arg(i), {}, {}, {}, {}, {}, {}};
        }
    }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < mlist.Count(); ++i)
            out << mlist.Item(i)->Caption;
        return out;
    }
    // value(0) gives an empty string for a row without sub-items instead of reading past the end.
    QStringList locations() const
    {
        QStringList out;
        for (int i = 0; i < mlist.Count(); ++i)
            out << mlist.Item(i)->SubItems.value(0);
        return out;
    }
};

}  // namespace listtest
