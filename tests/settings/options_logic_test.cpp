// The options dialog's rules without a window: the layout per mode, the hot-key recorder, the
// three-state boxes and the checks of typed numbers.
#include "settings/options_logic.h"
#include "settings/shortcut.h"

#include <gtest/gtest.h>

using namespace settings;

// Modes 0 to 6 each map to one panel; only the add page and the radio-button page get OK and
// Cancel, and only mode 3 shows radio buttons.
TEST(OptionsPlan, EachModeHasItsPanelAndItsButtons)
{
    struct Case {
        int mode;
        OptionsPanel panel;
        bool radios, okCancel;
    } cases[] = {
        {0, OptionsPanel::AddFolder, false, true}, {1, OptionsPanel::Equaliser, false, false},
        {2, OptionsPanel::SetFont, false, false},  {3, OptionsPanel::RadioButtonsOnly, true, true},
        {4, OptionsPanel::Find, false, false},     {5, OptionsPanel::AutoShut, false, false},
        {6, OptionsPanel::Layout, false, false},
    };
    for (const Case& c : cases) {
        const OptionsPagePlan plan = PlanOptionsPage(c.mode);
        EXPECT_EQ(plan.panel, c.panel) << c.mode;
        EXPECT_EQ(plan.radioButtons, c.radios) << c.mode;
        EXPECT_EQ(plan.okCancel, c.okCancel) << c.mode;
    }
    EXPECT_EQ(PlanOptionsPage(-2).panel, OptionsPanel::AddFolder) << "any other value is the add page";
}

TEST(HotKeyRecorder, KeysBecomeTextsAndLabelsAsTheRowWants)
{
    // Letter keys are passed as their upper-case character codes.
    constexpr int P = 'P', C = 'C', PgUp = 0x21, Del = 0x2E, F5 = 0x74;
    struct Case {
        const char* what;
        int key, modifiers;
        const char *text, *hint;
        RecorderLabel label;
        const char* wantText;
        const char* wantLabel;  // null: the label is left alone
        bool marked;
    } cases[] = {
        {"Ctrl held", 0, scCtrl, "Ctrl+Alt+F5", "Ctrl+Alt+F5", RecorderLabel::Row, "Ctrl+Alt+F5", nullptr, false},
        {"Ctrl+Alt held", 0, scCtrl | scAlt, "Ctrl+Alt+F5", "Ctrl+Alt+F5", RecorderLabel::Row, "Ctrl+Alt+F5", nullptr, false},
        {"then P", P, scCtrl | scAlt, "Ctrl+Alt+F5", "Ctrl+Alt+F5", RecorderLabel::Row, "Ctrl+Alt+P", "P", true},
        {"PgUp alone", PgUp, 0, "Ctrl+Alt+Up", "Ctrl+Alt+Up", RecorderLabel::Row, "PgUp", "PgUp", true},
        {"Delete empties", Del, 0, "Ctrl+Alt+N", "Ctrl+Alt+N", RecorderLabel::Row, "", nullptr, true},
        {"Delete of an empty edit", Del, 0, "", "", RecorderLabel::Row, "", nullptr, false},
        {"the physical delete sets no label", P, scCtrl, "Ctrl+Shift+Del", "Ctrl+Shift+Del", RecorderLabel::None,
         "Ctrl+P", nullptr, true},
        {"the vision key gets its prefix", C, 0, "Ctrl+Alt+C", "Ctrl+Alt+C", RecorderLabel::Channel, "C", "(Alt+) C", true},
        {"a letter in a one-letter edit", P, 0, "Q", "Q", RecorderLabel::Row, "P", "P", true},
        {"the same key again", F5, scCtrl | scAlt, "Ctrl+Alt+F5", "Ctrl+Alt+F5", RecorderLabel::Row, "Ctrl+Alt+F5", "F5", false},
        {"Shift last in the order", F5, scShift | scCtrl, "", "", RecorderLabel::Row, "Ctrl+Shift+F5", "F5", true},
    };
    // A modifier press alone (key 0) keeps the text. A key with modifiers replaces the text, and
    // the label becomes the key's own name. Delete empties the edit and sets no label. The None
    // row sets no label, and the Channel row adds "(Alt+) ". In these cases marked is set exactly
    // when the text changes.
    for (const Case& c : cases) {
        const RecordedKey r = RecordHotKey(c.key, c.modifiers, QString::fromUtf8(c.text), QString::fromUtf8(c.hint), c.label);
        EXPECT_EQ(r.text, QString::fromUtf8(c.wantText)) << c.what;
        EXPECT_EQ(r.label.has_value(), c.wantLabel != nullptr) << c.what;
        if (r.label && c.wantLabel) {
            EXPECT_EQ(*r.label, QString::fromUtf8(c.wantLabel)) << c.what;
        }
        EXPECT_EQ(r.marked, c.marked) << c.what;
    }
}

TEST(OptionsNumbers, StepsBufferAndMinutesAreCheckedAsTyped)
{
    // The three states cycle 0, 1, 2 and back to 0.
    EXPECT_EQ(NextTriState(0), 1);
    EXPECT_EQ(NextTriState(1), 2);
    EXPECT_EQ(NextTriState(2), 0);

    // A value below the minimum, above the maximum or not a number gives the fallback; the maximum
    // itself is accepted.
    EXPECT_EQ(CheckedStep("0", 1, 600, 5), 5);
    EXPECT_EQ(CheckedStep("700", 1, 600, 5), 5);
    EXPECT_EQ(CheckedStep("x", 1, 600, 5), 5);
    EXPECT_EQ(CheckedStep("600", 1, 600, 5), 600);
    EXPECT_EQ(CheckedStep("51", 1, 50, 2), 2);

    struct Buffer {
        const char* text;
        int ms;
        const char* corrected;  // null: the edit keeps its text
    } buffers[] = {{"600", 600, nullptr}, {"abc", 50, nullptr}, {"20", 50, "50"}, {"9000", 5000, "5000"}, {"50", 50, nullptr}};
    for (const Buffer& b : buffers) {
        const BufferValue v = ParseBufferText(QString::fromUtf8(b.text));
        EXPECT_EQ(v.ms, b.ms) << b.text;
        EXPECT_EQ(v.corrected.value_or("<kept>"), b.corrected ? QString::fromUtf8(b.corrected) : QString("<kept>")) << b.text;
    }

    // Minutes become seconds: 90 gives 5400 and 4 gives 240.
    EXPECT_EQ(AutoShutMinutes("90").seconds, 5400);
    EXPECT_EQ(AutoShutMinutes("4").seconds, 240);
    // 240 s is 2,400,000,000 units of 100 ns.
    EXPECT_EQ(AutoShutMinutes("4").seconds * 10'000'000, 2'400'000'000LL) << "the wake time in 100 ns units fits";
    // Text that is not a number resets the edit and falls back to 60 minutes.
    EXPECT_TRUE(AutoShutMinutes("soon").resetText);
    EXPECT_EQ(AutoShutMinutes("soon").minutes, 60);

    // Empty lines and lines of only spaces or tabs are dropped.
    EXPECT_EQ(NonBlankLines({"", "  ", "http://a/b.mp3", "\t"}), QStringList{"http://a/b.mp3"});
}
