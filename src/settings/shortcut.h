#pragma once
// Shortcut texts as the player writes them ("Ctrl+Alt+F5", "PgUp", "Ins", "Del", "BkSp", "Shift+Left"),
// with the player's own table of key names, independent of any toolkit's spelling. A shortcut value
// is a key code of the player's table or-ed with the modifier bits below.
#include <QString>

namespace settings {

enum ShortCutBits : int { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000 };

// 0 when the text names no key ("Ctrl+" alone, "Foo"); blanks are ignored, letter case too.
int TextToShortCut(const QString& text);
// "Ctrl+Alt+F5"; empty for 0 or an unknown key.
QString ShortCutToText(int shortCut);
// The key part alone: the name of the key code (empty when unknown).
QString KeyName(int keyCode);
// The Qt key for a key code of the table (0 when there is none), for views that bind shortcuts.
int QtKeyOf(int keyCode);

}  // namespace settings
