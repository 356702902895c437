// Entry points that playback calls into subsystems still to come (stopped display, tray tip, track
// information, lyrics, covers, the list of playlists, the add page). Each records its call.
#include "shell/form/main_form.h"

void TMainForm::ShowStoppedState() { Step("ShowStoppedState"); PlayStarted = false; }
void TMainForm::UpdateTrayTip() { Step("UpdateTrayTip"); }
void TMainForm::UpdateNowPlayingInfo() { Step("UpdateNowPlayingInfo"); }
void TMainForm::FindCover() { Step("FindCover"); }
void TMainForm::ShowTimeInMini() { Step("ShowTimeInMini"); }
void TMainForm::SelectNextPlaylist() { Step("SelectNextPlaylist"); }
void TMainForm::ShowMainWindow() { Step("ShowMainWindow"); }
void TMainForm::pmAddClick(MenuItem*) { Step("pmAddClick"); }
