// Entry points of other subsystems that the options dialog calls and that are not built. Each
// records its call for the tests.
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

void TMainForm::RenameFilesToCaptions(int) { Step("RenameFilesToCaptions"); }
void TMainForm::WriteFileAssociations() { Step("WriteFileAssociations"); }
void TMainForm::ClearTaskbarProgress() { Step("ClearTaskbarProgress"); }
void TMainForm::UpdateTrayIcon() { Step("UpdateTrayIcon"); }
void TMainForm::ShowBottomButtons() { Step("ShowBottomButtons"); }
void TMainForm::ApplyDoubanFmMode() { Step("ApplyDoubanFmMode"); }
void TMainForm::ApplyAirplayMode() { Step("ApplyAirplayMode"); }
void TMainForm::ApplyWin10Mode() { Step("ApplyWin10Mode"); }
void TMainForm::UpdateAllInOnePanels() { Step("UpdateAllInOnePanels"); }
void TMainForm::pmLrcPanelClick(MenuItem*) { Step("pmLrcPanelClick"); }
void TMainForm::pmLrcClick(MenuItem*) { Step("pmLrcClick"); }
void TForm1::btFindClick()
{
    if (MainForm)
        MainForm->Step("btFindClick");
}
void TForm1::btnStopClick()
{
    if (MainForm)
        MainForm->Step("btnStopClick");
}
