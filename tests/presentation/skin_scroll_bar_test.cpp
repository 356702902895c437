// The lists' painted scroll bars: strip, thumb, hits, the paging loop and the thumb drag.
#include "presentation/skin_scroll_bar.h"

#include <gtest/gtest.h>

using namespace presentation;

namespace {
// These widths place the strip at 300 - 17 - 19 - 4 = 260. The strip is 40 wide, so it ends at the
// widget's right edge of 300.
constexpr int kBarWidth = 19, kSystemBar = 17;
}

TEST(SkinScrollBar, StripAndThumb)
{
    // An empty rectangle here is how the code says there is no bar.
    EXPECT_TRUE(GetBarRect(QSize(300, 200), HasScrollBar(10, 10), kSystemBar, kBarWidth).isEmpty())
        << "all rows fit: no strip, clicks go to the list";
    const QRect strip = GetBarRect(QSize(300, 200), HasScrollBar(100, 10), kSystemBar, kBarWidth);
    EXPECT_EQ(strip, QRect(300 - 17 - 19 - 4, 0, 40, 200));

    // The thumb travels over the strip's height less its length, which is 200 - 19 = 181 pixels
    // over 90 positions (100 rows less a page of 10). Top 45 lands at 91 (181 * 45 / 90 = 90.5),
    // and top 90 or any later top lands at 181. A thumb shorter than kBarWidth appears only with a
    // short listHeight, and it never drops below 1.
    struct Case {
        const char* what;
        int count, top, page, listHeight;
        int thumbTop, thumbLength;
    } cases[] = {
        {"at the top", 100, 0, 10, 200, 0, 19},
        {"in the middle", 100, 45, 10, 200, 91, 19},
        {"at the end", 100, 90, 10, 200, 181, 19},
        {"a top past the end is the end", 100, 500, 10, 200, 181, 19},
        {"a short list's own height gives a short thumb", 100, 0, 10, 34, 0, 6},
        {"never shorter than 1", 100, 0, 10, 20, 0, 1},
        {"rows that fit fill the strip", 5, 0, 10, 200, 0, 200},
    };
    for (const Case& c : cases) {
        // The track is always the whole strip, whatever the position.
        const BarParts p = GetBarParts(strip, ListScrollInfo(c.count, c.top, c.page), kBarWidth, c.listHeight);
        EXPECT_EQ(p.thumb.top(), c.thumbTop) << c.what;
        EXPECT_EQ(p.thumb.height(), c.thumbLength) << c.what;
        EXPECT_EQ(p.track, strip) << c.what;
    }

    const BarParts p = GetBarParts(strip, ListScrollInfo(100, 45, 10), kBarWidth, 200);
    // With the strip at x 260-299 and the thumb at y 91-109, y 95 hits the thumb, y 10 is above it
    // and y 150 is below it. Any x left of 260 misses the bar entirely.
    EXPECT_EQ(BarHitTest(strip, p, QPoint(10, 95)), bhNone) << "left of the strip";
    EXPECT_EQ(BarHitTest(strip, p, QPoint(280, 95)), bhThumb);
    EXPECT_EQ(BarHitTest(strip, p, QPoint(280, 10)), bhAboveThumb);
    EXPECT_EQ(BarHitTest(strip, p, QPoint(280, 150)), bhBelowThumb);
}

TEST(SkinScrollBar, ScrollModelAndPositionFromY)
{
    // Paging adds or subtracts the page of 10. From 85, paging down stops at 90 = 100 - 10, so the
    // last page is never short. Thumb tracking takes the given position, and end scroll keeps the
    // current top.
    const ScrollInfo si = ListScrollInfo(100, 40, 10);
    EXPECT_EQ(ApplyScrollCode(si, sbPageDown), 50);
    EXPECT_EQ(ApplyScrollCode(si, sbPageUp), 30);
    EXPECT_EQ(ApplyScrollCode(ListScrollInfo(100, 85, 10), sbPageDown), 90) << "the last page shows whole";
    EXPECT_EQ(ApplyScrollCode(si, sbThumbTrack, 70), 70);
    EXPECT_EQ(ApplyScrollCode(si, sbEndScroll), 40);

    const QRect strip(0, 0, 40, 200);
    const ScrollInfo start = ListScrollInfo(100, 0, 10);
    // Y values 5 and 186 map to 0 and 90, so the 5 is taken off y first: 186 - 5 = 181 is the
    // whole travel. Values beyond either end are clamped.
    EXPECT_EQ(PosFromY(5, 5, strip, 19, start), 0);
    EXPECT_EQ(PosFromY(186, 5, strip, 19, start), 90);
    EXPECT_EQ(PosFromY(1000, 5, strip, 19, start), 90) << "limited to the last page";
    EXPECT_EQ(PosFromY(-50, 5, strip, 19, start), 0);
    // When the strip is no longer than the thumb there is no travel, and the position is 0.
    EXPECT_EQ(PosFromY(100, 5, QRect(0, 0, 40, 19), 19, start), 0) << "a strip no longer than its thumb";
}

TEST(SkinScrollBar, PagingOnceOnClickThenRepeatingWhileHeld)
{
    const QRect below(260, 120, 40, 80);
    BarPaging quick;
    // Press picks the scroll code from the hit part and returns the delay before the first repeat.
    // Release pages once only if the pointer is still inside the pressed area.
    EXPECT_EQ(quick.Press(bhBelowThumb, below), BarPaging::kFirstDelayMs);
    EXPECT_EQ(quick.scrollCode(), sbPageDown);
    EXPECT_TRUE(quick.Release(QPoint(280, 150))) << "a click released within a second pages once";
    EXPECT_FALSE(quick.active());

    BarPaging away;
    away.Press(bhAboveThumb, QRect(260, 0, 40, 50));
    EXPECT_EQ(away.scrollCode(), sbPageUp);
    EXPECT_FALSE(away.Release(QPoint(280, 150))) << "released outside the area: no page";

    // Each TimerFired pages only while the pointer is inside `below` (x 260-299). The third point,
    // at x 100, is outside, so it gives false and the loop goes on.
    BarPaging held;
    held.Press(bhBelowThumb, below);
    std::vector<bool> pages;
    for (QPoint p : {QPoint(280, 150), QPoint(280, 150), QPoint(100, 150), QPoint(280, 150)})
        pages.push_back(held.TimerFired(p));
    EXPECT_EQ(pages, (std::vector<bool>{true, true, false, true})) << "pauses while the pointer is outside";
    EXPECT_FALSE(held.Release(QPoint(280, 150))) << "a repeating loop does not page again on release";
}

TEST(SkinScrollBar, DragFollowsSnapsBackAndResumes)
{
    const QRect strip(260, 0, 40, 200);
    const ScrollInfo si = ListScrollInfo(100, 0, 10);
    const BarParts parts = GetBarParts(strip, si, kBarWidth, 200);
    // The grab is at y 5 on a thumb whose top is 0, so the thumb follows y - 5.
    ThumbDrag d;
    d.Start(QPoint(280, 5), strip, parts, si);
    // At y 100 the thumb top is 95 and the position is 95 * 90 / 181 = 47.2, which gives 47. The
    // row is 95 * 89 / 181 + 10 = 46 + 10 = 56.
    ThumbDrag::Step s = d.Move(QPoint(280, 100), 100, 10);
    EXPECT_EQ(s.pos, 47) << "95 of 181 pixels of travel over 90 positions";
    EXPECT_EQ(s.thumbTop, 95);
    EXPECT_EQ(s.row, 95 * 89 / 181 + 10) << "moving down shows the row at the bottom of the page";
    s = d.Move(QPoint(280 + 150, 100), 100, 10);
    EXPECT_EQ(s.pos, 0) << "150 pixels sideways: the list goes back";
    EXPECT_EQ(s.thumbTop, 0) << "and the thumb too";
    // 149 pixels sideways is still inside the drag's reach; 150 snapped back, 149 resumes.
    s = d.Move(QPoint(280 + 149, 150), 100, 10);
    EXPECT_EQ(s.pos, PosFromY(150, 5, strip, kBarWidth, si)) << "moving back resumes the drag";
    // Y 1000 clamps the thumb to the end of its 181-pixel travel. The row is then the last of 100,
    // which is 99.
    s = d.Move(QPoint(280, 1000), 100, 10);
    EXPECT_EQ(s.thumbTop, 181) << "the thumb stays on the strip";
    EXPECT_EQ(s.row, 99);
    // Release takes the position at its own point, so y 100 gives 47 again. The earlier clamped
    // moves do not count.
    EXPECT_EQ(d.Release(QPoint(280, 100)), 47);
    d.Start(QPoint(280, 5), strip, parts, si);
    d.Move(QPoint(280, 100), 100, 10);
    d.Move(QPoint(600, 100), 100, 10);
    // This drag moved the pointer 320 pixels sideways before release, so the starting position 0
    // is kept.
    EXPECT_EQ(d.Release(QPoint(600, 100)), 0) << "released far away: the start position stays";
}
