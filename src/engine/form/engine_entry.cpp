// Entry points of the audio engine called by the start-up and shut-down steps; their work comes with
// the engine modules.
#include "shell/form/main_form.h"

void TMainForm::BuildOutputDevices() { Step("BuildOutputDevices"); }
void TMainForm::LoadFormatAddons() { Step("LoadFormatAddons"); }
void TMainForm::LoadMidiAndVideoAddons() { Step("LoadMidiAndVideoAddons"); }
void TMainForm::InitEqualiserBands() { Step("InitEqualiserBands"); }
void TMainForm::ListEffectPlugins() { Step("ListEffectPlugins"); }
void TMainForm::OpenChosenOutputDevice() { Step("OpenChosenOutputDevice"); }
void TMainForm::StopEffects() { Step("StopEffects"); }
void TMainForm::StopStream() { Step("StopStream"); }
void TMainForm::FreeMixerAndOutputs() { Step("FreeMixerAndOutputs"); }
void TMainForm::UpdatePlayButton() { Step("UpdatePlayButton"); }
void TMainForm::pmPlayClick(MenuItem*) { Step("pmPlayClick"); }
void TMainForm::pmRandomClick(MenuItem*) { Step("pmRandomClick"); }
void TMainForm::UnloadEngineAddons() { Step("UnloadEngineAddons"); }
void TMainForm::UnloadEffectHosts() { Step("UnloadEffectHosts"); }
