// Background alpha and row colours: every painted colour carries its own alpha.
#include "presentation/colours.h"

#include <gtest/gtest.h>

using namespace presentation;

// Alpha is the chosen slider times 2.56, truncated: 75 gives 192 and 50 gives 128. It is then held
// between the minimum, 5 or 1, and 254.
TEST(BackgroundAlpha, SliderScaledAndKeptClickable)
{
    struct Case {
        int part, viewMode, trans1, trans2;
        bool lowMinimum;
        int alpha;
    } cases[] = {
        {0, 1, 75, 0, false, 192},  // the design's transparency in view mode 1
        {0, 1, 100, 0, false, 254}, // 256 would overflow: capped at 254
        {0, 1, 0, 50, false, 5},    // view mode 1 reads the first slider
        {0, 2, 75, 0, false, 5},    // modes 2 to 4 read the second; never 0, so clicks still land
        {0, 3, 75, 0, true, 1},     // the low minimum allows 1
        {0, 4, 0, 50, false, 128},
        {1, 2, 0, 1, false, 5},     // 2.56 truncates to 2, raised to 5
        {-2, 2, 0, 100, false, 254},
        {-1, 2, 0, 0, false, 254},  // before the window stops being layered: opaque regardless
        {-1, 1, 10, 0, true, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundAlpha(c.part, c.viewMode, c.trans1, c.trans2, c.lowMinimum), c.alpha)
            << "part " << c.part << " mode " << c.viewMode << " sliders " << c.trans1 << "/" << c.trans2;
}

// Playing rows use pure green in view mode 1 and Playing2 in mode 2. Highlight fills carry alpha
// 64, and rename or edit fills are white at alpha 128.
TEST(RowColours, TableOfRowStates)
{
    Palette p;
    p.TextColor = QColor(10, 20, 30);
    p.Highlight1 = QColor(0, 120, 215);
    p.Highlight2 = QColor(1, 2, 3);
    p.Selected1 = QColor(215, 228, 242);
    p.Playing2 = QColor(0, 200, 0);
    // Every expected text colour carries alpha 254, matching TextColour(p) below.
    const QColor text(10, 20, 30, 254);
    struct Case {
        const char* what;
        RowInput in;
        bool filled;
        QColor fill, textColour;
        bool bold;
    } cases[] = {
        {"plain row", {}, false, {}, text, false},
        {"playing, mode 1", {.playing = true}, false, {}, QColor(0, 255, 0, 254), false},
        {"playing, mode 2", {.playing = true, .viewMode = 2}, false, {}, QColor(0, 200, 0, 254), false},
        {"selected without highlight: bold, no fill", {.selected = true}, false, {}, text, true},
        {"playing and selected without highlight", {.playing = true, .selected = true}, false, {}, text, true},
        {"selected, highlight, active",
         {.selected = true, .highlightEnabled = true}, true, QColor(0, 120, 215, 64), QColor(255, 255, 255, 254), false},
        {"selected, highlight, inactive",
         {.selected = true, .highlightEnabled = true, .appActive = false}, true, QColor(215, 228, 242, 64),
         QColor(0, 0, 0, 254), false},
        {"selected, highlight, mode 2: no font colour",
         {.selected = true, .highlightEnabled = true, .viewMode = 2}, true, QColor(1, 2, 3, 64), text, false},
        {"selected, highlight, cover shown outside all-in-one",
         {.selected = true, .highlightEnabled = true, .coverShown = true}, true, QColor(0, 120, 215, 64), text, false},
        {"renaming the selected row",
         {.selected = true, .renaming = true, .highlightEnabled = true}, true, QColor(255, 255, 255, 128),
         QColor(0, 0, 0, 254), false},
        {"edited row is filled even without highlight",
         {.renaming = true, .edited = true}, true, QColor(255, 255, 255, 128), text, false},
        {"renaming elsewhere in the list", {.renaming = true}, false, {}, text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RowStyle s = RowStyleFor(c.in, p);
        EXPECT_EQ(s.filled, c.filled);
        // The fill is compared only for filled rows, so unfilled cases leave fill at its default.
        if (c.filled) {
            EXPECT_EQ(s.fill, c.fill);
        }
        EXPECT_EQ(s.text, c.textColour);
        EXPECT_EQ(s.bold, c.bold);
    }
}

TEST(RowColours, ContrastRuleAndFrameColours)
{
    // The threshold falls on the channel sum: 128 * 3 = 384 still gets white text, while 385 gets
    // black.
    EXPECT_EQ(ContrastTextColour(QColor(128, 128, 128)), QColor(255, 255, 255)) << "sum 384 is still dark";
    EXPECT_EQ(ContrastTextColour(QColor(129, 128, 128)), QColor(0, 0, 0));
    Palette p;
    // A default palette frames in black at alpha 24.
    EXPECT_EQ(FrameColoursFor(p).outer, QColor(0, 0, 0, 24)) << "preset palettes frame black outside";
    // With Preset2 at 0 the frame takes palette colours: ShadowTag 3 gives Shadow2 outside and
    // TextColor inside, while ShadowTag 7 switches the outer colour to TextColor.
    p.Preset2 = 0;
    p.TextColor = QColor(1, 1, 1);
    p.Shadow2 = QColor(9, 9, 9);
    p.Fore2Tag = 5;
    p.ShadowTag = 3;
    EXPECT_EQ(FrameColoursFor(p).outer, QColor(9, 9, 9, 24));
    EXPECT_EQ(FrameColoursFor(p).inner, QColor(1, 1, 1, 24));
    p.ShadowTag = 7;
    EXPECT_EQ(FrameColoursFor(p).outer, QColor(1, 1, 1, 24));
    // Outline colours carry alpha 32, against the frame's 24.
    EXPECT_EQ(OutlineColour(p, 2), QColor(9, 9, 9, 32));
    EXPECT_EQ(TextColour(p).alpha(), 254);
}
