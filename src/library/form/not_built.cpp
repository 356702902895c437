// Playlist methods of the window that are not built. The list-host hooks among them keep the
// behaviour of a window without the feature (no tags, no lengths, no list repaint or scroll
// requests); the others record their call for the tests.
#include "shell/form/main_form.h"

void TMainForm::FixTitleColumnWidth() {}
void TMainForm::SortPlaylists() {}
void TMainForm::ForgetCoverCandidates() {}
// the options dialog's pages are built with the options
