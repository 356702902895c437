// Files handed over from outside (a second start, the media controls' OpenUri) wait while a message
// box or a list operation holds the window; meanwhile a failed entry does not move the list on by
// itself, as the file the user asked for is about to play. (shell/form/main_form.cpp)
#pragma once

namespace shell {

bool HandOverWaiting();

}  // namespace shell
