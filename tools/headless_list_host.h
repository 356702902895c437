/*
 * Implements ListHost for programs that have no window. The mode queries return fixed values,
 * except random, portable and the group tag, which the caller sets as plain fields. The window
 * hooks are empty, and messages are printed to stderr. A length lookup goes through
 * library::EntryDuration, with FileDuration reporting 0 unless a subclass overrides it.
 */
#pragma once
// The list logic's host for the command-line tools and benchmarks: no window, so the window glue
// does nothing, modes are plain fields, messages go to stderr and the cleaned list is written back.
#include "library/list_state.h"

#include <cstdio>

struct HeadlessListHost : library::ListHost {
    // The tool sets these fields before it calls into the list logic; RandomOn() and PortableOn()
    // report them.
    bool random = false, portable = false;
    // Holds what SetGroupTag stores, so GroupTag() gives back the last value set.
    int groupTag = 0;

    // Both report true, so the list logic acts as if the player and its window were up.
    bool IsRunning() override { return true; }
    bool WindowUp() override { return true; }
    void ProcessMessages() override {}
    // Always returns 1, whatever buttons the third argument asks for, so every question gets the
    // same answer.
    int ShowMessage(const QString& text, const QString& caption, int) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        return 1;
    }
    bool RandomOn() override { return random; }
    bool FollowCursor() override { return false; }
    bool ModFilenames() override { return false; }
    bool GroupingOn() override { return false; }
    bool SortOn() override { return false; }
    bool SortByRating() override { return false; }
    bool PortableOn() override { return portable; }
    bool ByDirectories() override { return false; }
    bool AddNewFilesToList() override { return false; }
    bool IncludeSubdirs() override { return false; }
    bool MediaLibraryOn() override { return false; }
    bool TrackListVisible() override { return true; }
    int GroupTag() override { return groupTag; }
    void SetGroupTag(int tag) override { groupTag = tag; }
    void SetSettingsChanged() override {}
    // No tags are read; the list logic gets false for every file.
    bool ReadTagInfo(const QString&, QString*, QString*) override { return false; }
    // Passes this host to library::EntryDuration. A subclass, such as the list tool's host, can
    // override FileDuration below to supply real lengths.
    double GetEntryDuration(const QString& location) override { return library::EntryDuration(*this, location); }
    double FileDuration(const QString&) override { return 0; }
    void ShowListControls() override {}
    void ArrangeLayout() override {}
    void ShowMainWindow() override {}
    void RepaintList() override {}
    void UpdateNowPlayingInfo() override {}
    void RefreshMediaLibrary() override {}
    void ShowEmptyState() override {}
    // Window and panel hooks do nothing here, since nothing is shown.
    void ScrollIntoView(controls::ListView*, int) override {}
    void FixTitleColumnWidth() override {}
    void SortPlaylists() override {}
    void ForgetCoverCandidates() override {}
    void DeleteSelectedPlaylist() override {}
    QString OpenDialogFolder() override { return {}; }
    void NewPlaylist() override {}
    void ShowPlaylistsPanel() override {}
    void StartFolderWatch(const QString&) override {}
};
