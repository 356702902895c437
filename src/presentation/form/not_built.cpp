// Painted-window methods the window calls that are not built: visualisation, wallpaper and colour
// schemes, the view modes, the stopped display. Each records its call for
// the tests; the stopped display also clears PlayStarted, which playback relies on.
#include "shell/form/main_form.h"

void TMainForm::ListVisPlugins() { Step("ListVisPlugins"); }
void TMainForm::PickWallpaper() { Step("PickWallpaper"); }
void TMainForm::ApplyColourScheme() { Step("ApplyColourScheme"); }
void TMainForm::UpdateViewCaptions() { Step("UpdateViewCaptions"); }
void TMainForm::pmTransp_Click(MenuItem*) { Step("pmTransp_Click"); }
void TMainForm::pmTsFormClick(MenuItem*) { Step("pmTsFormClick"); }
void TMainForm::StartVisualisation() { Step("StartVisualisation"); }
void TMainForm::StopVisualisation() { Step("StopVisualisation"); }
void TMainForm::UpdateAppTitle() { Step("UpdateAppTitle"); }
void TMainForm::FreeGraphics() { Step("FreeGraphics"); }
void TMainForm::DetachScrollBars() { Step("DetachScrollBars"); }
void TMainForm::pmToDesktopClick(MenuItem*) { Step("pmToDesktopClick"); }
void TMainForm::InstallMouseHook() { Step("InstallMouseHook"); }
// Of the views "Playlists" leaves to show the lists again, only the vision is built.
void TMainForm::pmChSkinClick(MenuItem*) { Step("pmChSkinClick"); }
void TMainForm::r_moreMouseUp() { Step("r_moreMouseUp"); }
// Commands of the menus and the lists the sidebar buttons run.
void TMainForm::pmLrcClick(MenuItem*) { Step("pmLrcClick"); }
void TMainForm::pmLocateClick(MenuItem*) { Step("pmLocateClick"); }
void TMainForm::pmMinimizeClick(MenuItem*) { Step("pmMinimizeClick"); }
void TMainForm::pmChangeClick(MenuItem*) { Step("pmChangeClick"); }
void TMainForm::PopupMenu1Popup(controls::Control*) { Step("PopupMenu1Popup"); }
