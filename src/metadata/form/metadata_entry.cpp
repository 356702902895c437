// Entry points of the track metadata called at close.
#include "shell/form/main_form.h"

void TMainForm::SaveLyrics() { Step("SaveLyrics"); }
void TMainForm::UnloadVersefind() { Step("UnloadVersefind"); }
