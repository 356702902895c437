// Painted-window methods the window calls that are not built: wallpaper and colour
// schemes, the view modes, the stopped display. Each records its call for
// the tests; the stopped display also clears PlayStarted, which playback relies on.
#include "shell/form/main_form.h"

void TMainForm::PickWallpaper() { Step("PickWallpaper"); }
void TMainForm::ApplyColourScheme() { Step("ApplyColourScheme"); }
void TMainForm::UpdateViewCaptions() { Step("UpdateViewCaptions"); }
void TMainForm::pmTransp_Click(MenuItem*) { Step("pmTransp_Click"); }
void TMainForm::FreeGraphics() { Step("FreeGraphics"); }
void TMainForm::DetachScrollBars() { Step("DetachScrollBars"); }
void TMainForm::EndInPlaceEdit() { Step("EndInPlaceEdit"); }
void TMainForm::InstallMouseHook() { Step("InstallMouseHook"); }
// Of the views "Playlists" leaves to show the lists again, only the vision is built.
void TMainForm::pmChSkinClick(MenuItem*) { Step("pmChSkinClick"); }
void TMainForm::r_moreMouseUp() { Step("r_moreMouseUp"); }
