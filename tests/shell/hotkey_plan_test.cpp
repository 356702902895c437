/*
 * PlanHotKeys turns the global-key switch and a list of shortcut texts into a plan of optional key
 * chords; ActionSlot maps a plan slot back to the action it runs. The plan is longer than the text
 * list. Slots 0 to 11 follow texts 0 to 11, and slots 12 to 15 are media keys with no modifiers.
 * Texts from 12 onward land four slots later, so text 13 (Ctrl+Shift+Del) is slot 17 and text 17
 * (Ctrl+Alt+Ins) is slot 21.
 */
#include "shell/hotkey_plan.h"

#include <gtest/gtest.h>

using platform::KeyChord;
using shell::PlanHotKeys;

namespace {

// Eighteen texts, one per entry of the list PlanHotKeys reads; each test replaces single entries
// in a fresh copy.
QStringList DefaultTexts()
{
    return {"Ctrl+Alt+N", "Ctrl+Alt+F5", "Ctrl+Alt+F6", "Ctrl+Alt+F7", "Ctrl+Alt+F8", "Ctrl+Alt+Left",
            "Ctrl+Alt+Right", "Ctrl+Alt+Up", "Ctrl+Alt+Down", "Ctrl+Alt+S", "Ctrl+Alt+M", "Ctrl+Alt+W",
            "Ctrl+Alt+X", "Ctrl+Shift+Del", "Ctrl+Alt+R", "Ctrl+Alt+O", "Ctrl+Alt+C", "Ctrl+Alt+Ins"};
}

constexpr quint16 kCtrlAlt = platform::kmControl | platform::kmAlt;

}  // namespace

TEST(HotKeyPlan, GlobalOffGrabsNothingNotEvenTheMediaKeys)
{
    for (const auto& slot : PlanHotKeys(false, DefaultTexts()))
        EXPECT_FALSE(slot.has_value());
}

TEST(HotKeyPlan, DefaultsMapToXSymbolsAndMasks)
{
    const shell::HotKeyPlan plan = PlanHotKeys(true, DefaultTexts());
    EXPECT_EQ(plan[0], (KeyChord{'n', kCtrlAlt}));
    EXPECT_EQ(plan[1], (KeyChord{0xffc2, kCtrlAlt}));  // F5
    EXPECT_EQ(plan[5], (KeyChord{0xff51, kCtrlAlt}));  // Left
    EXPECT_EQ(plan[12], (KeyChord{0x1008ff14, 0}));    // media keys: no modifiers
    EXPECT_EQ(plan[15], (KeyChord{0x1008ff17, 0}));
    EXPECT_EQ(plan[16], (KeyChord{'x', kCtrlAlt}));    // the second page starts after the media keys
    EXPECT_EQ(plan[17], (KeyChord{0xffff, quint16(platform::kmControl | platform::kmShift)}));
    EXPECT_EQ(plan[21], (KeyChord{0xff63, kCtrlAlt}));  // Ins
}

// Text 3 is replaced each time. plan[3] shows how the text parses, and plan[2] shows that one bad
// text leaves its neighbour alone. Spaces and case do not change the chord.
TEST(HotKeyPlan, TextsThatGrabNothingOrTheSame)
{
    struct Case {
        const char* text;
        std::optional<KeyChord> chord;
    };
    const Case cases[] = {
        {"Ctrl + Alt + P", KeyChord{'p', kCtrlAlt}},
        {"ctrl+alt+p", KeyChord{'p', kCtrlAlt}},
        {"Shift+Num 5", KeyChord{0xffb5, platform::kmShift}},
        {"", std::nullopt},
        {"Ctrl+", std::nullopt},  // no key: never keycode 0, which would be every key
        {"garbage", std::nullopt},
    };
    for (const Case& c : cases) {
        QStringList texts = DefaultTexts();
        texts[3] = QString::fromLatin1(c.text);
        const shell::HotKeyPlan plan = PlanHotKeys(true, texts);
        EXPECT_EQ(plan[3], c.chord) << c.text;
        EXPECT_EQ(plan[2], (KeyChord{0xffc3, kCtrlAlt})) << "the slot beside it keeps its key";
    }
}

TEST(HotKeyPlan, MediaKeysRunTheActionsOfPlayStopPreviousNext)
{
    // The four media slots map onto actions 1, 2, 5 and 6, while slot 17, past them, keeps its own
    // number.
    EXPECT_EQ(shell::ActionSlot(12), 1);
    EXPECT_EQ(shell::ActionSlot(13), 2);
    EXPECT_EQ(shell::ActionSlot(14), 5);
    EXPECT_EQ(shell::ActionSlot(15), 6);
    EXPECT_EQ(shell::ActionSlot(17), 17);
}
