// The key menu: the window's hidden menu that exists for its shortcuts. A key press while the
// player has the focus clicks the item whose shortcut it is; the slot items' shortcuts are the
// local keys the settings store, the others are fixed.
#include "shell/form/key_menu.h"

#include "settings/form/settings_table.h"
#include "settings/shortcut.h"
#include "shell/form/main_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace shell {

int ShortCutOfKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey == Qt::Key_Enter)
        qtKey = Qt::Key_Return;
    else if (qtKey == Qt::Key_Backtab)
        qtKey = Qt::Key_Tab;
    // Several codes share a Qt key (the digit row and the keypad): the keypad flag picks the "Num" one.
    const bool keypad = modifiers & Qt::KeypadModifier;
    int code = 0;
    for (int c = 1; c < 0x100; ++c) {
        if (settings::QtKeyOf(c) != qtKey)
            continue;
        const bool numCode = c >= 0x60 && c <= 0x6F;
        if (!code || numCode == keypad)
            code = c;
        if (numCode == keypad)
            break;
    }
    if (!code)
        return 0;
    if (modifiers & Qt::ShiftModifier)
        code |= settings::scShift;
    if (modifiers & Qt::ControlModifier)
        code |= settings::scCtrl;
    if (modifiers & Qt::AltModifier)
        code |= settings::scAlt;
    return code;
}

controls::MenuItem* FindShortCutItem(const std::vector<controls::MenuItem*>& items, int shortCut)
{
    if (!shortCut)
        return nullptr;
    for (controls::MenuItem* item : items)
        if (item && !item->ShortCut.isEmpty() && settings::TextToShortCut(item->ShortCut) == shortCut)
            return item;
    return nullptr;
}

}  // namespace shell

namespace {

// The key menu's items with their design shortcuts: the local keys of the hot-key slots, as the
// settings table gives a new file, then the fixed keys.
struct KeyMenuEntry {
    MenuItem TMainForm::*item;
    const char* shortCut;  // a fixed key, or the settings key of a slot whose local key it takes
    bool slot = false;
};
const KeyMenuEntry kKeyMenu[] = {
    {&TMainForm::pmNextLs_, "hk_nextlist", true},
    {&TMainForm::pmPlay_, "hk_play", true},
    {&TMainForm::pmStop_, "hk_stop", true},
    {&TMainForm::pmRewind_, "hk_rewind", true},
    {&TMainForm::pmForward_, "hk_forward", true},
    {&TMainForm::pmPrev_, "hk_prev", true},
    {&TMainForm::pmNext_, "hk_next", true},
    {&TMainForm::pmVolumeUp_, "hk_volume+", true},
    {&TMainForm::pmVolumeDn_, "hk_volume-", true},
    {&TMainForm::pmMute_, "hk_mute", true},
    {&TMainForm::pmMini_, "hk_minimode", true},
    {&TMainForm::pmMinimize_, "hk_minimize", true},
    {&TMainForm::pmPower_, "hk_exit", true},
    {&TMainForm::pmRandom_, "hk_random", true},
    {&TMainForm::pmTrackPlay_, "hk_track_play", true},
    {&TMainForm::pmVision_, "hk_channel", true},
    {&TMainForm::pmChange_, "Alt+C"},
    {&TMainForm::pmTsForm_, "hk_transparent", true},
    {&TMainForm::pmPlayEnter_, "Enter"},
    {&TMainForm::pmPause_, "Space"},
    {&TMainForm::pmQueue_, "Q"},
    {&TMainForm::pmTransp_, "V"},
    {&TMainForm::pmSetPos1_, "Ctrl+1"},
    {&TMainForm::pmSetPos2_, "Ctrl+2"},
    {&TMainForm::pmOnTop_, "T"},
    {&TMainForm::pmDel_, "Del"},
    {&TMainForm::pmTrueDel_, "Shift+Del"},
    {&TMainForm::pmClear_, "Home"},
    {&TMainForm::pmOption_, "F1"},
    {&TMainForm::pmEQ_, "E"},
    {&TMainForm::pmStar0_, "0"},
    {&TMainForm::pmStar1_, "1"},
    {&TMainForm::pmStar2_, "2"},
    {&TMainForm::pmStar3_, "3"},
    {&TMainForm::pmStar4_, "4"},
    {&TMainForm::pmStar5_, "5"},
    {&TMainForm::pmFind_, "Ctrl+F"},
    {&TMainForm::pmFindNext_, "F3"},
    {&TMainForm::pmDouble_, "D"},
    {&TMainForm::pmChSkin_, "I"},
    {&TMainForm::pmWin8_, "8"},
    {&TMainForm::pmAdd_, "A"},
    {&TMainForm::pmNewList_, "Alt+A"},
    {&TMainForm::pmClearAll_, "Ctrl+Home"},
    {&TMainForm::pmTaskbar_, "Ctrl+T"},
    {&TMainForm::pmSelAll_, "Ctrl+A"},
    {&TMainForm::pmPosition_, "Esc"},
};

}  // namespace

void TMainForm::SetupKeyMenu()
{
    for (const KeyMenuEntry& e : kKeyMenu)
        (this->*e.item).ShortCut = e.slot ? DefaultHotKey(e.shortCut).local : QString::fromLatin1(e.shortCut);
}

std::vector<MenuItem*> TMainForm::KeyMenuItems()
{
    std::vector<MenuItem*> items;
    for (const KeyMenuEntry& e : kKeyMenu)
        items.push_back(&(this->*e.item));
    return items;
}

bool TMainForm::KeyMenuKeyDown(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // a rename or search box keeps its keys: Space, Del, Home and the letters are text there
    if (InPlaceEditing || qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        return false;
    MenuItem* item = shell::FindShortCutItem(KeyMenuItems(), shell::ShortCutOfKey(qtKey, modifiers));
    if (!item || !item->enabled())
        return false;
    item->click();
    return true;
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    if (KeyMenuKeyDown(event->key(), event->modifiers()))
        event->accept();
    else if (MListKeyDown(PlaylistsFocused ? &ListView1 : &MList, event->key(), event->modifiers()))
        event->accept();
    else if (ListKeyNavigate(PlaylistsFocused ? &ListView1 : &MList, event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}
