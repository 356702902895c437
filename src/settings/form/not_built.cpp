// Entry points of other subsystems that the options dialog calls and that are not built. Each
// records its call for the tests.
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

void TMainForm::UpdateTrayIcon() { Step("UpdateTrayIcon"); }
void TMainForm::ShowBottomButtons() { Step("ShowBottomButtons"); }
