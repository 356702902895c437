// Entry points of the audio engine called by the start-up and shut-down steps whose work comes with
// the equaliser and the effect modules.
#include "shell/form/main_form.h"

void TMainForm::InitEqualiserBands() { Step("InitEqualiserBands"); }
void TMainForm::ListEffectPlugins() { Step("ListEffectPlugins"); }
void TMainForm::StopEffects() { Step("StopEffects"); }
void TMainForm::UnloadEffectHosts() { Step("UnloadEffectHosts"); }
