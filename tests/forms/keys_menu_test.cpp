// The key menu: a key press is named with the player's own key table and clicks the one item whose
// shortcut it is; stored local keys replace the design ones; disabled items and text boxes keep
// their keys.
#include "settings/shortcut.h"
#include "shell/form/key_menu.h"
#include "shell/form/main_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Every key-menu item records its clicks instead of running its command.
struct KeyMenu {
    TMainForm main;
    QStringList clicked;
    KeyMenu()
    {
        for (MenuItem* item : main.KeyMenuItems())
            item->OnClick = [this](MenuItem* s) { clicked << s->Name; };
    }
    // A key press delivered to the window as the toolkit delivers it.
    QString press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        clicked.clear();
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(&main, &e);
        return clicked.join(u',');
    }
};

}  // namespace

TEST(KeyMenu, KeyPressesAreNamedWithThePlayersKeyTable)
{
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } cases[] = {
        {Qt::Key_F5, Qt::NoModifier, "F5"},
        {Qt::Key_Up, Qt::ControlModifier, "Ctrl+Up"},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Del"},
        {Qt::Key_C, Qt::AltModifier, "Alt+C"},
        {Qt::Key_0, Qt::NoModifier, "0"},
        {Qt::Key_0, Qt::KeypadModifier, "Num 0"},
        {Qt::Key_Minus, Qt::NoModifier, "-"},
        {Qt::Key_Minus, Qt::KeypadModifier, "Num -"},
        {Qt::Key_Enter, Qt::KeypadModifier, "Enter"},
        {Qt::Key_PageDown, Qt::ShiftModifier, "Shift+PgDn"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
        {Qt::Key_Shift, Qt::ShiftModifier, ""},  // a modifier alone names no key
        {Qt::Key_VolumeDown, Qt::NoModifier, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings::ShortCutToText(shell::ShortCutOfKey(c.key, c.mods)), QString::fromLatin1(c.text)) << c.text;
}

TEST(KeyMenu, APressClicksTheItemWhoseShortcutItIs)
{
    KeyMenu k;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        const char* item;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, "pmPause_"},
        {Qt::Key_F5, Qt::NoModifier, "pmPlay_"},
        {Qt::Key_F7, Qt::NoModifier, "pmRewind_"},
        {Qt::Key_F8, Qt::NoModifier, "pmForward_"},
        {Qt::Key_Left, Qt::NoModifier, "pmPrev_"},
        {Qt::Key_Right, Qt::NoModifier, "pmNext_"},
        {Qt::Key_Up, Qt::ControlModifier, "pmVolumeUp_"},
        {Qt::Key_Down, Qt::ControlModifier, "pmVolumeDn_"},
        {Qt::Key_Down, Qt::NoModifier, ""},  // the modifiers are part of the shortcut
        {Qt::Key_C, Qt::NoModifier, "pmVision_"},
        {Qt::Key_C, Qt::AltModifier, "pmChange_"},
        {Qt::Key_Enter, Qt::KeypadModifier, "pmPlayEnter_"},
        {Qt::Key_Return, Qt::NoModifier, "pmPlayEnter_"},
        {Qt::Key_R, Qt::NoModifier, "pmRandom_"},
        {Qt::Key_8, Qt::NoModifier, "pmWin8_"},
        {Qt::Key_A, Qt::NoModifier, "pmAdd_"},
        {Qt::Key_A, Qt::AltModifier, "pmNewList_"},
        {Qt::Key_Home, Qt::ControlModifier, "pmClearAll_"},
        {Qt::Key_Home, Qt::NoModifier, "pmClear_"},
        {Qt::Key_F9, Qt::NoModifier, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(k.press(c.key, c.mods), QString::fromLatin1(c.item)) << "key " << c.key << " for " << c.item;
}

TEST(KeyMenu, StoredLocalKeysReplaceTheDesignOnes)
{
    KeyMenu k;
    // as the settings reader leaves them: another key, a spelling with blanks, and an emptied slot
    k.main.pmForward_.ShortCut = QStringLiteral("Shift+PgDn");
    k.main.pmRewind_.ShortCut = QStringLiteral("ctrl + alt + f7");
    k.main.pmMute_.ShortCut.clear();
    EXPECT_EQ(k.press(Qt::Key_F8), "");
    EXPECT_EQ(k.press(Qt::Key_PageDown, Qt::ShiftModifier), "pmForward_");
    EXPECT_EQ(k.press(Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier), "pmRewind_");
    EXPECT_EQ(k.press(Qt::Key_S), "") << "an emptied slot has no local key";
}

TEST(KeyMenu, DisabledItemsAndTextBoxesKeepTheKeys)
{
    KeyMenu k;
    k.main.pmPause_.setEnabled(false);
    EXPECT_FALSE(k.main.KeyMenuKeyDown(Qt::Key_Space, Qt::NoModifier));
    EXPECT_EQ(k.press(Qt::Key_Space), "");
    k.main.pmPause_.setEnabled(true);

    k.main.InPlaceEditing = true;  // a row is being renamed
    EXPECT_EQ(k.press(Qt::Key_F5), "");
    EXPECT_EQ(k.press(Qt::Key_Space), "");
    k.main.InPlaceEditing = false;

    // a focused text box (a rename or search editor): keys it does not use itself still do nothing
    QLineEdit edit;
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    if (QApplication::focusWidget() != &edit)
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_EQ(k.press(Qt::Key_F5), "");
    edit.clearFocus();
    EXPECT_EQ(k.press(Qt::Key_F5), "pmPlay_");
}
