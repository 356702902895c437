// List-host hooks the window cannot answer yet: each keeps the behaviour of a window without the
// feature (no events handled mid-load, no tags, no lengths, no list repaint or scroll requests).
#include "shell/form/main_form.h"

void TMainForm::ProcessMessages() {}
bool TMainForm::ReadTagInfo(const QString&, QString*, QString*) { return false; }
double TMainForm::FileDuration(const QString&) { return 0; }
void TMainForm::ShowListControls() {}
void TMainForm::RepaintList() {}
void TMainForm::RefreshMediaLibrary() {}
void TMainForm::ScrollIntoView(ListView*, int) {}
void TMainForm::FixTitleColumnWidth() {}
void TMainForm::SortPlaylists() {}
void TMainForm::ForgetCoverCandidates() {}
void TMainForm::DeleteSelectedPlaylist() {}
