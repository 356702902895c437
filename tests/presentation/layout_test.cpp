// Window geometry: zoom sizes, the splitter clamps and the carriers of the plain layout.
#include "presentation/layout.h"

#include <gtest/gtest.h>

using namespace presentation;

// Row heights follow 19 × scale: 1.25 gives 23.75 and so 24, and 3 gives 57. The strip heights 19,
// 23, 27, 37, 57 and 75 are all odd.
TEST(Zoom, SizesFollowTheScaleWithHalvesToEven)
{
    struct Case {
        float scale;
        int strip, row, scrollBar, glyph;
    } cases[] = {
        {1.0f, 19, 19, 19, 10},  {1.25f, 23, 24, 23, 12}, {1.5f, 27, 28, 28, 16},
        {2.0f, 37, 38, 38, 20},  {3.0f, 57, 57, 57, 30},  {4.0f, 75, 76, 76, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(ProgressStripHeight(c.scale), c.strip) << "the progress strip is always odd; 28.5 rounds to 28";
        EXPECT_EQ(RowHeightFor(c.scale), c.row);
        EXPECT_EQ(ScrollBarWidthFor(c.scale), c.scrollBar) << "the scroll bar width is truncated, not rounded";
        EXPECT_EQ(GlyphCell(c.scale), c.glyph);
    }
    EXPECT_EQ(TransportGlyphSide(1.0f), 11);
    EXPECT_EQ(TransportGlyphOffset(19, 1.0f), 4) << "the glyph inset rounds up: 8 - 4";
    EXPECT_EQ(TransportGlyphOffset(20, 1.0f), 5);
    EXPECT_EQ(TextOffsetIn(-12, 19), 3);
}

// ClampVerticalSplit gets the split and a total of 1000. At scales 1 and 1.5 results stay between
// 333 and 666, and at 3 between 180 and 820. At 2 a low 100 becomes 160 but 200 becomes 333. The
// horizontal clamp over 600 keeps 200 to 400 at scale 1 and 120 to 480 at 3, and at 2 maps 50 to
// 90, 150 to 200 and 550 to 510.
TEST(Splitters, RatioClampsAtEachScale)
{
    struct Case {
        int split;
        float scale;
        int want;
    } vertical[] = {
        {100, 1, 333}, {500, 1, 500}, {700, 1, 666}, {900, 1, 666},
        // at exactly 2 the first matching rule wins, so the result is not monotonic
        {100, 2, 160}, {200, 2, 333}, {700, 2, 666}, {900, 2, 840},
        {100, 3, 180}, {900, 3, 820}, {100, 1.5f, 333},
    };
    for (const Case& c : vertical)
        EXPECT_EQ(ClampVerticalSplit(c.split, 1000, c.scale), c.want) << c.split << " at " << c.scale;
    Case horizontal[] = {{50, 1, 200}, {500, 1, 400}, {50, 2, 90}, {150, 2, 200}, {550, 2, 510}, {50, 3, 120},
                         {550, 3, 480}};
    for (const Case& c : horizontal)
        EXPECT_EQ(ClampHorizontalSplit(c.split, 600, c.scale), c.want) << c.split << " at " << c.scale;
}

namespace {

// Builds a plain layout for a client size. ApplyZoom runs first with the client height, then the
// track count is set, and ArrangeLayout places everything last, the order every test here keeps.
Layout Plain(int cw, int ch, float scale = 1.0f, int tracks = 0)
{
    Layout g;
    g.CW = cw;
    g.CH = ch;
    ApplyZoom(g, scale, ch);
    g.TrackCount = tracks;
    ArrangeLayout(g);
    return g;
}

}  // namespace

// At 480 by 270 the list panel starts after a 19-pixel strip on the left and top, so it is 480 -
// 19 = 461 wide and 270 - 2 × 19 = 232 high. The four 19-wide transport buttons sit side by side
// at y 251, centred: (480 - 76) / 2 = 202, and at width 1000, (1000 - 76) / 2 = 462.
TEST(ArrangeLayout, PlainLayoutAtDesignSizes)
{
    struct Case {
        int cw, ch;
        QRect panel, prev, play, next, stop;
    } cases[] = {
        {480, 270, {19, 19, 461, 232}, {202, 251, 19, 19}, {221, 251, 19, 19}, {240, 251, 19, 19}, {259, 251, 19, 19}},
        {1000, 600, {19, 19, 981, 562}, {462, 581, 19, 19}, {481, 581, 19, 19}, {500, 581, 19, 19}, {519, 581, 19, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cw);
        const Layout g = Plain(c.cw, c.ch);
        EXPECT_EQ(g.lbProgress, QRect(0, 0, c.cw, 19));
        EXPECT_EQ(g.MListPanel, c.panel);
        // pnRect is the panel's rectangle at its own origin, one pixel higher than MListPanel.
        EXPECT_EQ(g.pnRect, QRect(0, 0, c.panel.width(), c.panel.height() + 1));
        EXPECT_EQ(g.l_prev, c.prev);
        EXPECT_EQ(g.l_play, c.play);
        EXPECT_EQ(g.l_next, c.next);
        EXPECT_EQ(g.l_stop, c.stop);
        EXPECT_EQ(g.lbResiz2_.left(), c.cw / 2) << "an unset split takes the middle";
        EXPECT_EQ(g.lbResiz6.top(), 4 * 19) << "an unset upper split takes four rows";
        // lbResiz8 is the 19-pixel square in the bottom-right corner of the client area.
        EXPECT_EQ(g.lbResiz8, QRect(c.cw - 19, c.ch - 19, 19, 19));
    }
}

TEST(ArrangeLayout, ScrollMarksAndColumnsFollowTheRowCount)
{
    // 232 + 1 high list: (233 - 2) div 19 = 12 whole rows
    const Layout fits = Plain(480, 270, 1.0f, 12);
    EXPECT_FALSE(fits.trackScrollMarks);
    EXPECT_EQ(fits.MListTitleColumn, 461);
    // Thirteen tracks no longer fit the twelve rows, so scroll marks appear and the title column
    // loses 19 - 5 = 14 pixels.
    const Layout more = Plain(480, 270, 1.0f, 13);
    EXPECT_TRUE(more.trackScrollMarks);
    EXPECT_EQ(more.MListTitleColumn, 461 - (19 - 5)) << "the title column narrows by the scroll bar less 5";

    // With playlists shown, the playlist list takes 461 / 3 ≈ 153.7, rounded to 154. pnRect starts
    // right of it with the remaining 307, and ListView1Column is 154 less 15.
    Layout g;
    ApplyZoom(g, 1.0f, 270);
    g.modes.playlistsShown = true;
    g.PlaylistCount = 20;
    ArrangeLayout(g);
    EXPECT_TRUE(g.pnListVisible);
    EXPECT_EQ(g.pnList.width(), 154) << "a third of the panel, rounded";
    EXPECT_EQ(g.pnRect.left(), 154);
    EXPECT_EQ(g.pnRect.width(), 461 - 154);
    EXPECT_EQ(g.ListView1Column, 154 - (19 - 4));
}

TEST(ArrangeLayout, PanelsNeverCollapseAndSplittersKeepOffTheStrip)
{
    // A 30-high window leaves 30 - 38 = -8 for the panel, which is raised to 2.
    Layout g = Plain(480, 30);
    EXPECT_EQ(g.MListPanel.height(), 2) << "a list panel is never lower than 2 pixels";
    g = Layout();
    ApplyZoom(g, 1.0f, 270);
    // Top 5 lies inside the 19-pixel strip; arrangement moves the splitter to 19 + 2 = 21.
    g.lbResiz6.moveTop(5);
    ArrangeLayout(g);
    EXPECT_EQ(g.lbResiz6.top(), 21) << "a splitter dragged above the strip comes back to H + 2";

    g = Layout();
    ApplyZoom(g, 1.0f, 270);
    // A sidebar at x 15 leaves the panel its least width, 2.
    g.modes.sidebar = true;
    g.SidebarLeft = 15;
    ArrangeLayout(g);
    EXPECT_EQ(g.MListPanel.width(), 2);
}

// The minimalist window is as high as the split and the bottom strip's half; the plain strip is a
// strip's height: neither pushes the split up for the next visit or the full window.
TEST(ArrangeLayout, ACompactWindowKeepsTheSplit)
{
    // The heights are 4 × 19 + 9 = 85 for the minimalist window and 19 for the strip; the splitter
    // set at 76 stays there in both.
    for (int ch : {4 * 19 + 19 / 2, 19}) {
        SCOPED_TRACE(ch);
        Layout g;
        ApplyZoom(g, 1.0f, ch);
        g.CW = 480;
        g.CH = ch;
        g.modes.compact = true;
        g.lbResiz6.moveTop(4 * 19);
        ArrangeLayout(g);
        EXPECT_EQ(g.lbResiz6.top(), 4 * 19);
    }
}

// In the all-in-one ratio style the split moved to 100 comes back to 333 of 1000. The list takes
// the width right of it after a 19-pixel gap, 1000 - 352 = 648. The progress bar and the
// now-playing panel take the left 333, and next starts at 166, half of 333 rounded down.
TEST(ArrangeLayout, AllInOneStylesPlaceListAndPanels)
{
    Layout g;
    g.CW = 1000;
    g.CH = 600;
    ApplyZoom(g, 1.0f, 600);
    g.modes.allInOne = g.modes.doubanFm = g.modes.ratio = true;
    g.modes.showCover = true;
    g.lbResiz2_.moveLeft(100);
    ArrangeLayout(g);
    EXPECT_EQ(g.lbResiz2_.left(), 333);
    EXPECT_TRUE(g.splitterVisible2);
    EXPECT_EQ(g.MListPanel, QRect(333 + 19, 19, 1000 - 333 - 19, 562)) << "the list right of the split";
    EXPECT_EQ(g.lbProgress.width(), 333);
    EXPECT_EQ(g.pnPlaying, QRect(0, 0, 333, 600));
    EXPECT_EQ(g.LyricsRect, QRect(333, 0, 667, 600)) << "with the cover shown the lyrics take the other side";
    EXPECT_EQ(g.l_next.left(), 166) << "the buttons centre under the now-playing panel";

    Layout a;
    a.CW = 1000;
    a.CH = 600;
    ApplyZoom(a, 1.0f, 600);
    // In the airplay style the header is 76 = 4 × 19 high across the whole width. The splitter is
    // inset 19 on each side at y 76, and the list starts 9 below it, leaving 600 - 85 - 19 = 496
    // in height.
    a.modes.allInOne = a.modes.airplay = true;
    ArrangeLayout(a);
    EXPECT_EQ(a.lbResiz6, QRect(19, 76, 1000 - 38, a.lbResiz6.height()));
    EXPECT_EQ(a.MListPanel, QRect(19, 76 + 9, 981, 600 - 85 - 19)) << "the list below the header";
    EXPECT_EQ(a.pnPlaying, QRect(0, 0, 1000, 76));
}
