// Track-metadata methods the window calls that are not built: track information, lyrics and covers.
// Each records its call for the tests.
#include "shell/form/main_form.h"

void TMainForm::SaveLyrics() { Step("SaveLyrics"); }
void TMainForm::UnloadVersefind() { Step("UnloadVersefind"); }
void TMainForm::WMLrcSearchDone() { Step("WMLrcSearchDone"); }
void TMainForm::WMCoverSearchDone() { Step("WMCoverSearchDone"); }
