// Entry points of the settings called by the start-up and shut-down steps.
#include "shell/form/main_form.h"

void TMainForm::LoadViewSettings() { Step("LoadViewSettings"); }
void TMainForm::LoadSettings() { Step("LoadSettings"); }
void TMainForm::CheckFileAssociations() { Step("CheckFileAssociations"); }
bool TMainForm::SaveSettings()
{
    Step("SaveSettings");
    SettingsChanged = false;
    return true;
}
