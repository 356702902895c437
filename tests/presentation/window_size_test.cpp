// The window's size and place arithmetic: zoom steps, snapping, the drag threshold and preview, the tray tip.
#include "presentation/window_size.h"

#include <gtest/gtest.h>

using namespace presentation;

TEST(ZoomSteps, CycleAndCaptions)
{
    const char* captions[] = {"100%", "125%", "150%", "200%", "300%", "400%"};
    for (int step = 1; step <= kZoomSteps; ++step)
        EXPECT_EQ(ZoomCaption(step), QString::fromLatin1(captions[step - 1]));
    EXPECT_EQ(NextZoomStep(1), 2);
    EXPECT_EQ(NextZoomStep(6), 1) << "after 400 % comes 100 %";
    EXPECT_EQ(NextZoomStep(0), 1);
    EXPECT_EQ(NextZoomStep(9), 1);
}

TEST(Snapping, EachEdgeSnapsWithinNineAndStaysAtTen)
{
    // a work area starting at x 48 (a panel on the left), 1000 x 700, and a 400 x 300 window
    const QRect work(48, 20, 1000, 700);
    const QSize win(400, 300);
    const int right = 48 + 1000 - 400, bottom = 20 + 700 - 300;
    struct Case { QPoint in, out; };
    const Case cases[] = {
        {{57, 200}, {48, 200}},   {{58, 200}, {58, 200}},   {{39, 200}, {48, 200}},   {{38, 200}, {38, 200}},
        {{right + 9, 200}, {right, 200}}, {{right + 10, 200}, {right + 10, 200}},
        {{right - 9, 200}, {right, 200}}, {{right - 10, 200}, {right - 10, 200}},
        {{300, 29}, {300, 20}},   {{300, 30}, {300, 30}},   {{300, 11}, {300, 20}},   {{300, 10}, {300, 10}},
        {{300, bottom + 9}, {300, bottom}}, {{300, bottom + 10}, {300, bottom + 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnapToWorkArea(c.in, win, work), c.out) << c.in.x() << "," << c.in.y();
}

TEST(Snapping, TightAndTooSmallWorkAreas)
{
    // 5 px of room: the distance is 5, and the right edge is 5 px from the left one
    const QRect tight(48, 0, 405, 800);
    EXPECT_EQ(SnapDistance(405, 400), 5);
    EXPECT_EQ(SnapToWorkArea({52, 100}, {400, 300}, tight).x(), 48);
    EXPECT_EQ(SnapToWorkArea({53, 100}, {400, 300}, tight).x(), 53) << "on the right edge already";
    EXPECT_EQ(SnapToWorkArea({57, 100}, {400, 300}, tight).x(), 53);
    EXPECT_EQ(SnapToWorkArea({58, 100}, {400, 300}, tight).x(), 58);
    // exactly as wide: the distance stays 10
    EXPECT_EQ(SnapDistance(400, 400), kSnapDistance);
    // a window wider than the work area never snaps
    const QRect narrow(48, 0, 300, 800);
    EXPECT_EQ(SnapToWorkArea({49, 100}, {400, 300}, narrow).x(), 49);
    EXPECT_EQ(SnapToWorkArea({-50, 100}, {400, 300}, narrow).x(), -50);
}

TEST(DragPreview, ThresholdAxisAndLyricLine)
{
    EXPECT_FALSE(DragThresholdReached({10, 10}, {12, 12}));
    EXPECT_TRUE(DragThresholdReached({10, 10}, {13, 10}));
    EXPECT_TRUE(DragThresholdReached({10, 10}, {10, 7}));

    EXPECT_FALSE(AlongDragAxis(1, {0, 0}, {0, 2})) << "2 px is within the slack";
    EXPECT_TRUE(AlongDragAxis(1, {0, 0}, {0, 3}));
    EXPECT_FALSE(AlongDragAxis(1, {0, 0}, {1, 3})) << "3 x 1 is not less than 3";
    EXPECT_TRUE(AlongDragAxis(2, {0, 0}, {-9, 2}));
    EXPECT_FALSE(AlongDragAxis(0, {0, 0}, {0, 50}));

    // seek step 50 tenths: a whole work-area height is 50 x 120 tenths
    EXPECT_EQ(PreviewTime(100, 10000, 50, 600, 600, true), 100 + 6000);
    EXPECT_EQ(PreviewTime(100, 10000, 50, -60, 600, false), 0) << "never before the start";
    EXPECT_EQ(PreviewTime(100, 1000, 50, 600, 600, true), 1000) << "never past the end";

    const std::vector<int> starts = {10, 20, 30};
    struct Case { int offset, time, line; };
    for (const Case& c : {Case{0, 10, -1}, {0, 11, 0}, {0, 20, 0}, {0, 21, 1}, {0, 999, 2}, {5, 6, 0}, {5, 5, -1}})
        EXPECT_EQ(LyricLineAt(starts, c.offset, c.time), c.line) << c.offset << " " << c.time;
    EXPECT_EQ(LyricLineAt({}, 0, 50), -1);
}

TEST(TrayTip, PlainTextCutWithoutSplittingAPair)
{
    EXPECT_EQ(TrayTipText(QStringLiteral("A & B")), QStringLiteral("A & B"));
    EXPECT_EQ(TrayTipText(QString(200, u'x')).size(), kTrayTipLength);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5");  // one character, two UTF-16 units
    const QString tip = TrayTipText(QString(126, u'a') + emoji + QStringLiteral("zz"));
    EXPECT_TRUE(tip.endsWith(emoji)) << "the 127th character is whole";
    EXPECT_FALSE(TrayTipText(QString(127, u'a') + emoji).back().isHighSurrogate());
}
