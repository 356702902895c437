// Painted-window methods the window calls that are not built: freeing the graphics and the list
// scroll bars at close. Each records its call for the tests.
#include "shell/form/main_form.h"

void TMainForm::FreeGraphics() { Step("FreeGraphics"); }
void TMainForm::DetachScrollBars() { Step("DetachScrollBars"); }
