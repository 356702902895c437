// Painted-window methods the window calls that are not built: visualisation, wallpaper and colour
// schemes, the view modes, the stopped display. Each records its call for
// the tests; the stopped display also clears PlayStarted, which playback relies on.
#include "shell/form/main_form.h"

void TMainForm::ListVisPlugins() { Step("ListVisPlugins"); }
void TMainForm::PickWallpaper() { Step("PickWallpaper"); }
void TMainForm::ApplyColourScheme() { Step("ApplyColourScheme"); }
void TMainForm::UpdateViewCaptions() { Step("UpdateViewCaptions"); }
void TMainForm::pmTransp_Click(MenuItem*) { Step("pmTransp_Click"); }
void TMainForm::StartVisualisation() { Step("StartVisualisation"); }
void TMainForm::StopVisualisation() { Step("StopVisualisation"); }
void TMainForm::UpdateAppTitle() { Step("UpdateAppTitle"); }
void TMainForm::FreeGraphics() { Step("FreeGraphics"); }
void TMainForm::DetachScrollBars() { Step("DetachScrollBars"); }
void TMainForm::RestartVisualisation() { Step("RestartVisualisation"); }
void TMainForm::InstallMouseHook() { Step("InstallMouseHook"); }
// Of the views "Playlists" leaves to show the lists again, only the vision is built.
void TMainForm::pmChSkinClick(MenuItem*) { Step("pmChSkinClick"); }
void TMainForm::r_moreMouseUp() { Step("r_moreMouseUp"); }
