/*
 * Plans which key chord each of the kHotKeySlots slots grabs, and which slot's action a pressed
 * slot runs. PlanHotKeys gives the four media slots fixed symbols with no modifiers. It then turns
 * each configurable edit's text into a chord through settings::TextToShortCut and KeysymOfKeyCode,
 * and stores it at the slot SlotOfEdit gives.
 */
#include "shell/hotkey_plan.h"

#include "settings/shortcut.h"

#include <utility>

namespace shell {

namespace {

// Configurable edits are the 22 slots less the 4 media slots, so 18; texts past this count in
// editTexts are ignored.
constexpr int kEditCount = kHotKeySlots - (kLastMediaSlot - kFirstMediaSlot + 1);

constexpr quint32 kMediaKeysyms[] = {
    0x1008ff14,  // XF86AudioPlay
    0x1008ff15,  // XF86AudioStop
    0x1008ff16,  // XF86AudioPrev
    0x1008ff17,  // XF86AudioNext
};
// Action slot for each media slot in media-slot order: slot 12 runs slot 1's action, slot 15 runs
// slot 6's.
constexpr int kMediaActions[] = {1, 2, 5, 6};

// key codes of the shortcut table whose X symbol is not their own number
constexpr std::pair<int, quint32> kNamedKeys[] = {
    {0x08, 0xff08}, {0x09, 0xff09}, {0x0D, 0xff0d}, {0x13, 0xff13}, {0x1B, 0xff1b}, {0x21, 0xff55},
    {0x22, 0xff56}, {0x23, 0xff57}, {0x24, 0xff50}, {0x25, 0xff51}, {0x26, 0xff52}, {0x27, 0xff53},
    {0x28, 0xff54}, {0x2D, 0xff63}, {0x2E, 0xffff}, {0x6A, 0xffaa}, {0x6B, 0xffab}, {0x6D, 0xffad},
    {0x6E, 0xffae}, {0x6F, 0xffaf}, {0xBA, ';'},    {0xBB, '='},    {0xBC, ','},    {0xBD, '-'},
    {0xBE, '.'},    {0xBF, '/'},    {0xC0, '`'},    {0xDB, '['},    {0xDC, '\\'},   {0xDD, ']'},
    {0xDE, '\''},
};
constexpr int kKeyCodeF1 = 0x70, kFunctionKeys = 24;
constexpr quint32 kKeysymF1 = 0xffbe, kKeysymKeypad0 = 0xffb0, kKeysymLowerA = 'a';
constexpr int kKeyCodeNumpad0 = 0x60, kKeyCodeA = 0x41;

}  // namespace

// Table entries are checked first; other key codes map by range, e.g. 0x43 gives 'a' + 2 = 'c' and
// 0x72 gives kKeysymF1 + 2.
quint32 KeysymOfKeyCode(int keyCode)
{
    for (const auto& [code, keysym] : kNamedKeys)
        if (code == keyCode)
            return keysym;
    if (keyCode == ' ' || (keyCode >= '0' && keyCode <= '9'))
        return quint32(keyCode);
    if (keyCode >= kKeyCodeA && keyCode <= 'Z')
        return kKeysymLowerA + quint32(keyCode - kKeyCodeA);
    if (keyCode >= kKeyCodeNumpad0 && keyCode < kKeyCodeNumpad0 + 10)
        return kKeysymKeypad0 + quint32(keyCode - kKeyCodeNumpad0);
    if (keyCode >= kKeyCodeF1 && keyCode < kKeyCodeF1 + kFunctionKeys)
        return kKeysymF1 + quint32(keyCode - kKeyCodeF1);
    return 0;
}

int SlotOfEdit(int editIndex)
{
    // Edits skip the media block: edit 11 stays slot 11, edit 12 becomes slot 16, and edit 17, the
    // last, becomes slot 21.
    return editIndex < kFirstMediaSlot ? editIndex : editIndex + (kLastMediaSlot - kFirstMediaSlot + 1);
}

HotKeyPlan PlanHotKeys(bool global, const QStringList& editTexts)
{
    HotKeyPlan plan;
    if (!global)
        return plan;
    for (int m = kFirstMediaSlot; m <= kLastMediaSlot; ++m)
        plan[m] = platform::KeyChord{kMediaKeysyms[m - kFirstMediaSlot], 0};
    for (int e = 0; e < kEditCount && e < editTexts.size(); ++e) {
        const int shortCut = settings::TextToShortCut(editTexts[e]);
        // Only the low byte is taken as the key code; the modifier flags are tested separately
        // below, and a code without a symbol leaves the slot empty.
        const quint32 keysym = KeysymOfKeyCode(shortCut & 0xFF);
        if (!keysym)
            continue;
        quint16 mods = 0;
        if (shortCut & settings::scCtrl)
            mods |= platform::kmControl;
        if (shortCut & settings::scAlt)
            mods |= platform::kmAlt;
        if (shortCut & settings::scShift)
            mods |= platform::kmShift;
        plan[SlotOfEdit(e)] = platform::KeyChord{keysym, mods};
    }
    return plan;
}

int ActionSlot(int slot)
{
    if (slot >= kFirstMediaSlot && slot <= kLastMediaSlot)
        return kMediaActions[slot - kFirstMediaSlot];
    return slot;
}

}  // namespace shell
