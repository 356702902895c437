// Playlist methods of the window that are not built. The list-host hooks among them keep the
// behaviour of a window without the feature (no events handled mid-load, no tags, no lengths, no
// list repaint or scroll requests); the others record their call for the tests.
#include "shell/form/main_form.h"

void TMainForm::ProcessMessages() {}
void TMainForm::ShowListControls() {}
void TMainForm::RefreshMediaLibrary() {}
void TMainForm::FixTitleColumnWidth() {}
void TMainForm::SortPlaylists() {}
void TMainForm::pmSwitchClick(MenuItem*) { Step("pmSwitchClick"); }
void TMainForm::ShowEmptyState() { Step("ShowEmptyState"); }
void TMainForm::TogglePlaylistsPanel() { Step("TogglePlaylistsPanel"); }
void TMainForm::pmGroupClick(MenuItem*) { Step("pmGroupClick"); }
void TMainForm::StopFolderWatch() { Step("StopFolderWatch"); }
void TMainForm::SelectNextPlaylist() { Step("SelectNextPlaylist"); }
void TMainForm::pmAddClick(MenuItem*) { Step("pmAddClick"); }
