// Playlist methods of the window that are not built: list-host hooks that keep the behaviour of a
// window without the feature (no column fitting).
#include "shell/form/main_form.h"

void TMainForm::FixTitleColumnWidth() {}
