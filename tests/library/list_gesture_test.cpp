/*
 * Tests how a drag on the track list becomes a gesture. ClassifyListDrag turns a press, a release
 * and the gesture settings into no gesture, an action or paging, with an axis, a direction and a
 * strength n. PagingTarget picks the row a paging drag lands on, PagingSteps lists the rows the
 * view passes on the way, and ReleaseAtListEdge tells whether a release lies on the top edge or
 * below the last whole row. Drag builds an input with gestures on and the list in scope, pressed
 * at (600, 300) on a 1920x1080 work area.
 */
#include "library/list_gesture.h"

#include <gtest/gtest.h>

using namespace library;

namespace {

ListDragInput Drag(int dx, int dy)
{
    ListDragInput in;
    in.gesturesOn = true;
    in.gesturesIncludeList = true;
    in.press = QPoint(600, 300);
    in.release = in.press + QPoint(dx, dy);
    in.workArea = QSize(1920, 1080);
    return in;
}

}  // namespace

TEST(ListGesture, StrengthDirectionAndWhatIsNoGesture)
{
    struct Case {
        const char* name;
        ListDragInput in;
        ListDragKind kind;
        bool vertical, upOrLeft;
        int n;
    };
    ListDragInput off = Drag(400, 0), narrow = Drag(400, 0), picked = Drag(400, 0), multi = Drag(400, 0);
    off.gesturesOn = false;
    narrow.gesturesIncludeList = false;
    picked.userPicked = true;
    multi.multiSelection = true;
    ListDragInput paging = Drag(0, -300);
    paging.upPages = true;
    for (const Case& c : {
             // The strength counts twelfths of the work area's side along the drag. 400 / 160
             // gives 2, 159 / 160 gives 0 (still an action), 270 / 90 gives 3, and an upward 300 /
             // 90 gives 3.
             Case{"400 px on 1920", Drag(400, 0), ListDragKind::Action, false, false, 2},
             Case{"under a twelfth", Drag(-159, 0), ListDragKind::Action, false, true, 0},
             Case{"diagonal", Drag(300, 200), ListDragKind::None, false, false, 0},
             Case{"a click", Drag(2, -2), ListDragKind::None, false, false, 0},
             Case{"gestures off", off, ListDragKind::None, false, false, 0},
             Case{"list not in scope", narrow, ListDragKind::None, false, false, 0},
             Case{"after a double click", picked, ListDragKind::None, false, false, 0},
             Case{"multi-selection", multi, ListDragKind::None, false, false, 0},
             Case{"down 270 of 1080", Drag(0, 270), ListDragKind::Action, true, false, 3},
             Case{"up with paging chosen", paging, ListDragKind::Page, true, true, 3},
         }) {
        const ListDragDecision d = ClassifyListDrag(c.in);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        if (d.kind == ListDragKind::None)
            continue;
        EXPECT_EQ(d.gesture.vertical, c.vertical) << c.name;
        EXPECT_EQ(d.gesture.upOrLeft, c.upOrLeft) << c.name;
        EXPECT_EQ(d.gesture.n, c.n) << c.name;
    }
}

TEST(ListGesture, PagingTargetsAndClamps)
{
    // a list 204 px high with 20 px rows: 10 rows a page; a drag under 100 px pages once
    struct Case {
        const char* name;
        int top, count, distance;
        bool up;
        int target;
    };
    // Going up, the target is the last row of the page after the pages paged: top 0, one page
    // gives 19, and top 10, two pages gives 39. Going down, it steps whole pages back: 50 gives
    // 40, then 30. Targets are clamped to 0..count-1, and an empty list gives -1.
    for (const Case& c : {
             Case{"up one page", 0, 100, 50, true, 19},
             Case{"up two pages", 10, 100, 150, true, 39},
             Case{"up near the end goes to the last row", 0, 21, 50, true, 20},
             Case{"up beyond the end", 80, 100, 50, true, 99},
             Case{"down one page", 50, 100, 50, false, 40},
             Case{"down two pages", 50, 100, 150, false, 30},
             Case{"down beyond the start", 5, 100, 50, false, 0},
             Case{"no rows", 0, 0, 50, true, -1},
         })
        EXPECT_EQ(PagingTarget(c.top, c.count, 204, 20, c.distance, c.up), c.target) << c.name;
    // A 4 px list holds no 20 px row, so there is no target.
    EXPECT_EQ(PagingTarget(0, 100, 4, 20, 50, true), -1) << "no room for a row";
}

TEST(ListGesture, PagingStepsEveryThirdRowFromTheViewsEdge)
{
    // From the view's edge (row 9 for top 0, or 30 going back), the steps move three rows at a
    // time and end on the target itself.
    EXPECT_EQ(PagingSteps(0, 10, 19), (std::vector<int>{12, 15, 18, 19}));
    EXPECT_EQ(PagingSteps(30, 10, 20), (std::vector<int>{27, 24, 21, 20}));
    // A target already inside rows 30..39 is reached in one step, and -1 yields no steps.
    EXPECT_EQ(PagingSteps(30, 10, 35), (std::vector<int>{35})) << "already in view";
    EXPECT_TRUE(PagingSteps(0, 10, -1).empty());
}

TEST(ListGesture, ReleaseAtTheTopEdgeOrBelowTheLastWholeRow)
{
    // 204 px high, 20 px rows: the rows end at 202
    for (auto [y, edge] : {std::pair{0, true}, {2, true}, {3, false}, {201, false}, {202, true}, {400, true}, {-5, true}})
        EXPECT_EQ(ReleaseAtListEdge(y, 204, 20), edge) << y;
}
