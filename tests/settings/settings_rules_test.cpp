// Rules of the settings readers: stored sizes, orders, preset and hot-key forms, layout styles.
#include "settings/settings_rules.h"
#include "settings/shortcut.h"

#include <gtest/gtest.h>

using namespace settings;

// Each row gives a stored size, micro resize, scale and wide layout, and expects the fitted size
// with its two flags. 100 x 50 at scale 1 is raised to 200 x 114, or to 360 x 200 when wide, and
// both flags are set. With micro resize, a size is kept while it is at least the strip, so 19 x 19
// stays but 18 x 300 falls back to 480 x 270.
TEST(SettingsRules, StoredSizeIsRaisedToTheMinimumLoweredToTheWorkAreaOrReplacedWhenItShowsNothing)
{
    const QSize work(1000, 700);
    constexpr int kStrip = 19;  // the progress strip at scale 1
    struct Case {
        int w, h;
        bool micro;
        double scale;
        bool wide;
        int ww, wh;
        bool marked, apply;
    } cases[] = {
        {480, 270, false, 1, false, 480, 270, false, false},  // the design pair is left alone
        {480, 270, false, 1, false, 480, 270, false, false},
        {100, 50, false, 1, false, 200, 114, true, true},  // below the minimum
        {100, 50, false, 1, true, 360, 200, true, true},   // wide: sidebar or all-in-one
        {100, 50, true, 1, false, 100, 50, false, true},   // micro resize: any size that shows
        {19, 19, true, 1, false, 19, 19, false, true},     // the strip alone still shows
        {480, -5, true, 1, false, 480, 270, true, false},  // no window to show: the design pair
        {1, 0, false, 1, false, 480, 270, true, false},
        {18, 300, true, 1, false, 480, 270, true, false},
        {5000, 5000, false, 1, false, 1000, 700, true, true},  // lowered to the work area
        {300, 200, false, 2, false, 300, 200, false, true},    // scale 2: 270 x 150 minimum
        {100, 100, false, 8, true, 1000, 700, true, true},     // raised to 1360 x 945, then lowered
    };
    for (const auto& c : cases) {
        // The work area is the same 1000 x 700 for every row, so only the 5000 x 5000 row and the
        // scale 8 row are lowered to it.
        const StoredSize s = FitStoredSize(c.w, c.h, c.micro, c.scale, c.wide, work, kStrip);
        EXPECT_EQ(QSize(s.w, s.h), QSize(c.ww, c.wh)) << c.w << "x" << c.h;
        EXPECT_EQ(s.marked, c.marked) << c.w << "x" << c.h;
        EXPECT_EQ(s.apply, c.apply) << c.w << "x" << c.h;
    }
    // 480 x 270 stays untouched even on a smaller work area
    EXPECT_FALSE(FitStoredSize(480, 270, false, 1, false, QSize(400, 200), kStrip).apply);
    // ZoomFactor is checked at two stored values: 3 gives 1.5 and 0 gives 4.0.
    EXPECT_EQ(ZoomFactor(3), 1.5);
    EXPECT_EQ(ZoomFactor(0), 4.0);
}

// ParseStoredOrder does not refuse text that is no number: 'x' becomes 0, so '3,x,1' parses to 3,
// 0, 1. IsPermutation rejects it, since three entries must be exactly 0, 1 and 2 in some order. A
// repeated 0 or a negative entry fails the same way.
TEST(SettingsRules, OrdersAreUsedOnlyWhenTheyArePermutations)
{
    EXPECT_EQ(ParseStoredOrder("3,x,1"), (std::vector<int>{3, 0, 1}));
    EXPECT_FALSE(IsPermutation(ParseStoredOrder("3,x,1")));
    EXPECT_TRUE(IsPermutation(ParseStoredOrder("2,0,1")));
    EXPECT_FALSE(IsPermutation(ParseStoredOrder("0,0,1")));
    EXPECT_FALSE(IsPermutation(ParseStoredOrder("-1,0")));
    // Empty text gives an empty order rather than a single 0.
    EXPECT_TRUE(ParseStoredOrder("").empty());
    // JoinOrder writes back the comma form that ParseStoredOrder reads.
    EXPECT_EQ(JoinOrder({2, 0, 1}), "2,0,1");
}

TEST(SettingsRules, PresetAndHotKeyValueForms)
{
    // The caption keeps its own colon: the split is at the last colon, leaving 'Live: hall' and
    // the gains '1,2,3'.
    const PresetValue p = SplitPreset("Live: hall:1,2,3");
    EXPECT_TRUE(p.hasColon);
    EXPECT_EQ(p.caption, "Live: hall");
    EXPECT_EQ(p.gains, "1,2,3");
    // Text with no colon reports hasColon false, so a caller can tell a bare value from a
    // captioned one.
    EXPECT_FALSE(SplitPreset("1").hasColon);

    // The split is at the first bar: the global chord comes before it, and everything after it,
    // bars included, is the local part.
    const HotKeyValue h = SplitHotKey("Ctrl+Alt+P|P|Q");
    EXPECT_TRUE(h.hasBar);
    EXPECT_EQ(h.global, "Ctrl+Alt+P");
    EXPECT_EQ(h.local, "P|Q");
    EXPECT_FALSE(SplitHotKey("Ctrl+Alt+P").hasBar);
    EXPECT_EQ(SplitHotKey("Ctrl+Alt+P").global, "Ctrl+Alt+P");
}

// Each text is parsed and printed back, so each row checks the normal form. Case and spaces are
// ignored, Ctrl comes before Alt whatever the stored order, and Num5 gains its space. Names
// outside the player's set, such as PageUp or Foo, a trailing plus and modifiers with no key all
// print as empty text.
TEST(SettingsRules, ShortcutNamesAreThePlayersOwn)
{
    struct Case { const char* text; const char* normal; } cases[] = {
        {"Ctrl+Alt+F5", "Ctrl+Alt+F5"}, {"ctrl + alt + f5", "Ctrl+Alt+F5"}, {"Alt+Ctrl+N", "Ctrl+Alt+N"},
        {"PgUp", "PgUp"}, {"pgdn", "PgDn"}, {"Ins", "Ins"}, {"Ctrl+Shift+Del", "Ctrl+Shift+Del"},
        {"BkSp", "BkSp"}, {"Ctrl+Up", "Ctrl+Up"}, {"Num 5", "Num 5"}, {"Num5", "Num 5"}, {"Shift+/", "Shift+/"},
        {"Alt+C", "Alt+C"}, {"", ""}, {"Ctrl+", ""}, {"Foo", ""}, {"PageUp", ""}, {"Ctrl+Alt", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortCutToText(TextToShortCut(c.text)), c.normal) << c.text;
    // The parsed value is the scCtrl flag ORed with the key code, so modifiers and key share one
    // integer.
    EXPECT_EQ(TextToShortCut("Ctrl+A"), scCtrl | 0x41);
    // QtKeyOf translates a stored key code to its Qt key.
    EXPECT_EQ(QtKeyOf(0x21), int(Qt::Key_PageUp));
}

// Rows give the six tags in the order of the styles helper and expect the surviving tags and
// whether the rules changed anything. Douban with cover and lyrics on keeps douban, clears airplay
// and win10, and turns all-in-one on. Douban with only the list panel is cleared. Lyrics and list
// on together without a style switch the list off.
TEST(SettingsRules, LayoutStylesKeepOneStyleThatCanBeShown)
{
    struct Case {
        const char* what;
        LayoutStyles in;
        int douban, airplay, win10, list, allInOne;
        bool marked;
    };
    auto styles = [](int cover, int lrc, int list, int douban, int airplay, int win10) {
        LayoutStyles s;
        s.showCoverTag = cover;
        s.lrcPanelTag = lrc;
        s.listTag = list;
        s.doubanFmTag = douban;
        s.airplayTag = airplay;
        s.win10Tag = win10;
        return s;
    };
    const Case cases[] = {
        {"nothing on", styles(0, 0, 1, 0, 0, 0), 0, 0, 0, 1, 0, false},
        {"douban wins over the others", styles(1, 1, 0, 1, 1, 1), 1, 0, 0, 0, 1, true},
        {"douban needs two of three panels", styles(0, 0, 1, 1, 0, 0), 0, 0, 0, 1, 0, true},
        {"airplay over win10", styles(0, 1, 0, 0, 1, 1), 0, 1, 0, 0, 1, true},
        {"airplay without panels", styles(0, 0, 0, 0, 1, 0), 0, 0, 0, 0, 0, true},
        {"lyrics and list both on without a style", styles(0, 1, 1, 0, 0, 0), 0, 0, 0, 0, 0, true},
    };
    // c is a copy, so ApplyLayoutStyleRules can change c.in while the const table stays as
    // written.
    for (Case c : cases) {
        const bool marked = ApplyLayoutStyleRules(c.in);
        EXPECT_EQ(marked, c.marked) << c.what;
        EXPECT_EQ(c.in.doubanFmTag, c.douban) << c.what;
        EXPECT_EQ(c.in.airplayTag, c.airplay) << c.what;
        EXPECT_EQ(c.in.win10Tag, c.win10) << c.what;
        EXPECT_EQ(c.in.listTag, c.list) << c.what;
        EXPECT_EQ(c.in.allInOneTag, c.allInOne) << c.what;
    }
    LayoutStyles none = styles(0, 0, 0, 0, 0, 0);
    ApplyLayoutStyleRules(none);
    EXPECT_EQ(none.playingTag, 1) << "neither lyrics nor list: the playing panel is shown";
}
