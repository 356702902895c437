// Track-metadata methods the window calls that are not built: track information, lyrics and covers.
// Each records its call for the tests.
#include "shell/form/main_form.h"

void TMainForm::ScanCoverFolder(bool) { Step("ScanCoverFolder"); }
void TMainForm::FindCover() { Step("FindCover"); }
