#pragma once
// The key menu's dispatch: a key press becomes the player's shortcut value (its own key table, not
// the toolkit's spelling) and clicks the item whose ShortCut text names it.
#include "controls/control.h"

#include <Qt>

#include <vector>

namespace shell {

// The shortcut value of a key press (settings/shortcut.h: key code | modifier bits); 0 when the key
// is none of the table's. Keypad keys take the table's "Num" codes.
int ShortCutOfKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The first item whose ShortCut text names that shortcut value (blanks and letter case ignored);
// null when none does.
controls::MenuItem* FindShortCutItem(const std::vector<controls::MenuItem*>& items, int shortCut);

}  // namespace shell
