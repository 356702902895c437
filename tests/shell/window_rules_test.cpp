/*
 * Checks pure window rules: when global keys are switched on, how the visualisation cycles, where
 * a video window is placed and which interface font is chosen. Each function takes plain values,
 * plus a family list or a predicate where it would need the system. The cases build every input in
 * place.
 */
#include "shell/window_rules.h"

#include <gtest/gtest.h>

using namespace shell;
using platform::UiLanguage;

// Only tag 0 can switch them on, and then only when no tray icon shows in a tray host. A tray icon
// without a host counts as no way back.
TEST(WindowRules, GlobalKeysSwitchOnOnlyWhenNothingBringsTheWindowBack)
{
    struct Case { int tag; bool tray, host, expect; };
    for (const Case& c : {Case{0, false, false, true}, Case{0, false, true, true}, Case{0, true, true, false},
                          Case{0, true, false, true},  // a tray icon with no tray host shows nowhere
                          Case{1, false, false, false}, Case{2, false, false, false}})
        EXPECT_EQ(ShouldSwitchOnGlobalKeys(c.tag, c.tray, c.host), c.expect) << c.tag << c.tray << c.host;
}

// While the mode stays bars, the second field steps from 1 to 4. The wave follows, and with no
// plug-ins the wave returns to the spectrogram.
TEST(WindowRules, VisualisationCycle)
{
    // none reports every plug-in present, which does not matter while the plug-in count is 0.
    auto none = [](int) { return true; };
    VisChoice v{vmSpectrogram, 0};
    v = NextVisualisation(v, 0, none);
    EXPECT_EQ(v, (VisChoice{vmBars, 1}));
    for (int s = 2; s <= 4; ++s) {
        v = NextVisualisation(v, 0, none);
        EXPECT_EQ(v, (VisChoice{vmBars, s}));
    }
    v = NextVisualisation(v, 0, none);
    EXPECT_EQ(v.mode, vmWave);
    EXPECT_EQ(NextVisualisation(v, 0, none).mode, vmSpectrogram);

    // plug-ins A (deleted) and B: the wave goes straight to B, then back to the spectrogram
    auto onlyB = [](int i) { return i == 1; };
    // With two plug-ins and only index 1 present, the wave skips index 0.
    v = NextVisualisation({vmWave, 4}, 2, onlyB);
    EXPECT_EQ(v.mode, vmFirstPlugin + 1);
    EXPECT_EQ(NextVisualisation(v, 2, onlyB).mode, vmSpectrogram);
    // every file gone: one step wraps
    EXPECT_EQ(NextVisualisation({vmWave, 4}, 3, [](int) { return false; }).mode, vmSpectrogram);
}

TEST(WindowRules, VideoWindowKeepsItsCentreWithinLimits)
{
    const QRect work(0, 0, 1000, 700);
    // The video's 100 x 80 comes out as 200 x 114 around the old centre. For the vertical edge,
    // Top = 100 - (114 - 200) / 2 = 100 + 43 = 143.
    const auto small = VideoWindowRect(100, 80, work, QRect(100, 100, 301, 200));
    ASSERT_TRUE(small);
    // 200 - 301 = -101: the half rounds toward zero (-50), so Left grows by 50
    EXPECT_EQ(*small, QRect(150, 143, 200, 114));
    // 4000 x 3000 is cut to the 1000 x 700 work area around the old centre, so the window may
    // start outside the work area: 100 - (1000 - 300) / 2 = -250 and 100 - (700 - 200) / 2 = -150.
    const auto big = VideoWindowRect(4000, 3000, work, QRect(100, 100, 300, 200));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), QSize(1000, 700));
    EXPECT_EQ(big->topLeft(), QPoint(100 - 350, 100 - 250));
    EXPECT_FALSE(VideoWindowRect(200, 114, work, QRect(5, 5, 200, 114)));  // same size: nothing
    EXPECT_FALSE(VideoWindowRect(0, 0, work, QRect(5, 5, 300, 200)));      // no video add-on
}

// Traditional Chinese takes the design font when it is installed and WenQuanYi otherwise, both of
// kind cfJhengHei. Simplified takes Noto Sans CJK SC over WenQuanYi. A stored font that is
// installed is kept; one that is gone gives way to the default with clearChoice set. Chinese kinds
// use 12 px and the default 11 px, and the zoomed size truncates: 11 * 1.25 = 13.75 becomes 13.
TEST(WindowRules, InterfaceFont)
{
    const QString yahei = QString::fromUtf8("微软雅黑"), jhenghei = QString::fromUtf8("微軟正黑體");
    struct Case {
        const char* name;
        QString stored;
        QStringList families;
        UiLanguage lang;
        double zoom;
        QString family;
        int kind, px, zoomed;
        bool cleared;
    };
    const Case cases[] = {
        {"Traditional, only WenQuanYi", {}, {"DejaVu Sans", "WenQuanYi Micro Hei"}, UiLanguage::TraditionalChinese,
         1.0, "WenQuanYi Micro Hei", cfJhengHei, 12, 12, false},
        {"Traditional, design font", {}, {"DejaVu Sans", jhenghei, "Noto Sans CJK TC"}, UiLanguage::TraditionalChinese,
         1.0, jhenghei, cfJhengHei, 12, 12, false},
        {"Simplified, Noto", {}, {"Noto Sans CJK SC", "WenQuanYi Micro Hei"}, UiLanguage::SimplifiedChinese, 1.0,
         "Noto Sans CJK SC", cfYaHei, 12, 12, false},
        {"stored YaHei", yahei, {"DejaVu Sans", yahei}, UiLanguage::English, 1.0, yahei, cfYaHei, 12, 12, false},
        {"lower-case first letter", "cmr10", {"cmr10", "DejaVu Sans"}, UiLanguage::English, 1.0, "cmr10",
         cfMingLiU, 12, 12, false},
        {"English default", {}, {"DejaVu Sans"}, UiLanguage::English, 3.0, "DejaVu Sans", cfOther, 11, 33, false},
        {"zoom 5/4 truncates", {}, {"DejaVu Sans"}, UiLanguage::English, 1.25, "DejaVu Sans", cfOther, 11, 13, false},
        {"stored font gone", "Gone Sans", {"DejaVu Sans"}, UiLanguage::English, 1.0, "DejaVu Sans", cfOther, 11, 11,
         true},
    };
    for (const Case& c : cases) {
        // The default family is DejaVu Sans for every row.
        const InterfaceFont f = ChooseInterfaceFont(c.stored, c.families, c.lang, "DejaVu Sans", c.zoom);
        EXPECT_EQ(f.family, c.family) << c.name;
        EXPECT_EQ(f.kind, c.kind) << c.name;
        EXPECT_EQ(f.pixelSize, c.px) << c.name;
        EXPECT_EQ(f.zoomedSize, c.zoomed) << c.name;
        EXPECT_EQ(f.clearChoice, c.cleared) << c.name;
    }
}
