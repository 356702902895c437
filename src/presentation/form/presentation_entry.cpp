// Entry points of the painted window called at start and close.
#include "shell/form/main_form.h"

void TMainForm::ListVisPlugins() { Step("ListVisPlugins"); }
void TMainForm::PickWallpaper() { Step("PickWallpaper"); }
void TMainForm::ApplyColourScheme() { Step("ApplyColourScheme"); }
void TMainForm::SetupSpectrum() { Step("SetupSpectrum"); }
void TMainForm::UpdateViewCaptions() { Step("UpdateViewCaptions"); }
void TMainForm::pmFullScrClick(MenuItem*) { Step("pmFullScrClick"); }
void TMainForm::pmDouble_Click(MenuItem*) { Step("pmDouble_Click"); }
void TMainForm::pmMiniClick(Label*) { Step("pmMiniClick"); }
void TMainForm::RecreateBackBuffer() { Step("RecreateBackBuffer"); }
void TMainForm::FitTitleWidth() { Step("FitTitleWidth"); }
void TMainForm::ShowVisionLayout() { Step("ShowVisionLayout"); }
void TMainForm::pmTransp_Click(MenuItem*) { Step("pmTransp_Click"); }
void TMainForm::pmTsFormClick(MenuItem*) { Step("pmTsFormClick"); }
void TMainForm::pmWin8Click(MenuItem*) { Step("pmWin8Click"); }
void TMainForm::r2_repeatMouseUp(Label*) { Step("r2_repeatMouseUp"); }
void TMainForm::RedrawAll() { Step("RedrawAll"); }
void TMainForm::ShowAnimatedCover() { Step("ShowAnimatedCover"); }
void TMainForm::StartVisualisation() { Step("StartVisualisation"); }
void TMainForm::StopVisualisation() { Step("StopVisualisation"); }
void TMainForm::UpdateAppTitle() { Step("UpdateAppTitle"); }
void TMainForm::FreeGraphics() { Step("FreeGraphics"); }
void TMainForm::DetachScrollBars() { Step("DetachScrollBars"); }
