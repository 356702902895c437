// Audio engine methods the window calls that are not built: the effect hosts.
// Each records its call for the start-up tests.
#include "shell/form/main_form.h"

void TMainForm::ListEffectPlugins() { Step("ListEffectPlugins"); }
void TMainForm::StopEffects() { Step("StopEffects"); }
void TMainForm::UnloadEffectHosts() { Step("UnloadEffectHosts"); }
// The options dialog's layout and show (not built): the auto execute menu command records its calls.
