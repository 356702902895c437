// Audio engine methods the window calls that are not built.
// Each records its call for the start-up tests.
#include "shell/form/main_form.h"

// The options dialog's layout and show (not built): the auto execute menu command records its calls.
