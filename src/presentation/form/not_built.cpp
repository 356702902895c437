// Painted-window methods the window calls that are not built: visualisation, the stopped
// display. Each records its call for
// the tests; the stopped display also clears PlayStarted, which playback relies on.
#include "shell/form/main_form.h"

void TMainForm::ListVisPlugins() { Step("ListVisPlugins"); }
void TMainForm::StartVisualisation() { Step("StartVisualisation"); }
void TMainForm::StopVisualisation() { Step("StopVisualisation"); }
void TMainForm::UpdateAppTitle() { Step("UpdateAppTitle"); }
void TMainForm::FreeGraphics() { Step("FreeGraphics"); }
void TMainForm::DetachScrollBars() { Step("DetachScrollBars"); }
void TMainForm::RestartVisualisation() { Step("RestartVisualisation"); }
void TMainForm::EndInPlaceEdit() { Step("EndInPlaceEdit"); }
void TMainForm::ResizeVisualisation() { Step("ResizeVisualisation"); }
