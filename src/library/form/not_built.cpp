// Playlist methods of the window that are not built. The list-host hooks among them keep the
// behaviour of a window without the feature (no tags, no lengths, no list repaint or scroll
// requests); the others record their call for the tests.
#include "shell/form/main_form.h"

bool TMainForm::ReadTagInfo(const QString&, QString*, QString*) { return false; }
void TMainForm::FixTitleColumnWidth() {}
void TMainForm::SortPlaylists() {}
void TMainForm::ForgetCoverCandidates() {}
// the options dialog's pages and the lyrics reload are built with the options and lyrics
void TMainForm::ShowOptionsPage(int, int) { Step("ShowOptionsPage"); }
void TMainForm::ReloadLyrics() { Step("ReloadLyrics"); }
