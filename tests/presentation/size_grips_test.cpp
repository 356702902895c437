// The grips' and splitters' arithmetic: the outline per dragged edges, the release size, the split.
#include "presentation/size_grips.h"

#include <gtest/gtest.h>

using namespace presentation;

TEST(SizeGrips, OutlineMovesOnlyTheDraggedEdges)
{
    // Each case starts from a 480x270 rectangle at (100, 50), so its right edge is 580. BottomLeft
    // with (-80, 30) moves the left edge to 20, which widens the rectangle to 560. Dragging the
    // left edge 900 to the right pins the width at 1, with left = 580 - 1 = 579.
    const QRect start(100, 50, 480, 270);
    struct Case { GripEdges edges; QPoint delta; QRect want; };
    const Case cases[] = {
        {GripEdges::BottomRight, {-80, 30}, QRect(100, 50, 400, 300)},
        {GripEdges::BottomLeft, {-80, 30}, QRect(20, 50, 560, 300)},
        {GripEdges::Right, {-80, 30}, QRect(100, 50, 400, 270)},        // the strip's height stays
        {GripEdges::BottomRight, {-900, -900}, QRect(100, 50, 1, 1)},   // never below a pixel
        {GripEdges::BottomLeft, {900, 0}, QRect(579, 50, 1, 270)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GripDragRect(start, c.edges, c.delta), c.want) << int(c.edges) << " " << c.delta.x();
}

TEST(SizeGrips, ReleaseSizeSnapsUpThenFitsTheWorkArea)
{
    // The arguments are the dragged size, the step it snaps up to and the work area. 150x80 rises
    // to the 200x114 step, a zero height step keeps height 19, an empty step keeps the size, and
    // 2000x900 is cut to the 1232x800 area.
    EXPECT_EQ(GripReleaseSize({150, 80}, {200, 114}, {1280, 800}), QSize(200, 114));
    EXPECT_EQ(GripReleaseSize({150, 19}, {200, 0}, {1280, 800}), QSize(200, 19)) << "no height rule";
    EXPECT_EQ(GripReleaseSize({150, 80}, {}, {1280, 800}), QSize(150, 80)) << "micro resize";
    EXPECT_EQ(GripReleaseSize({2000, 900}, {200, 114}, {1232, 800}), QSize(1232, 800));
    // The new position is 300 plus the delta, kept between 1 and 600. For example, 300 + 40 gives
    // 340.
    EXPECT_EQ(SplitterDragPosition(300, -400, 600), 1) << "never 0, which reads as unset";
    EXPECT_EQ(SplitterDragPosition(300, 400, 600), 600);
    EXPECT_EQ(SplitterDragPosition(300, 40, 600), 340);
}
