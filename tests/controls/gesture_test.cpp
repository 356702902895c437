/*
 * Tests the release classifier and the mirror rule for gesture options. Each release comes from
 * one fixed press, and the work area sets the strength. Cases cover clicks against directions, the
 * strength in twelfths, the inputs that decide nothing or only clicks, and which opposite option a
 * choice mirrors to.
 */
#include "controls/gesture.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {

// The press is at (500, 300) with gestures on in a 1200 x 720 work area, and the release is dx, dy
// away.
ReleaseInput Drag(int dx, int dy)
{
    ReleaseInput in;
    in.gesturesOn = true;
    in.pressX = 500;
    in.pressY = 300;
    in.x = 500 + dx;
    in.y = 300 + dy;
    in.workArea = QSize(1200, 720);
    return in;
}

}  // namespace

TEST(Gesture, ClickOrDirection)
{
    struct Case {
        int dx, dy;
        ReleaseKind kind;
        bool vertical, upOrLeft;
    };
    // Moves of 2 px or less on both axes are clicks, and 3 px along one axis alone is a gesture.
    // The sign picks up or left.
    for (const Case& c :
         {Case{2, 0, ReleaseKind::Click, false, false}, Case{2, 2, ReleaseKind::Click, false, false},
          Case{3, 0, ReleaseKind::Gesture, false, false}, Case{-3, 0, ReleaseKind::Gesture, false, true},
          Case{3, 1, ReleaseKind::None, false, false},  // diagonal: 3 x 1 is not under 3
          Case{0, 3, ReleaseKind::Gesture, true, false}, Case{0, -40, ReleaseKind::Gesture, true, true}}) {
        const ReleaseDecision d = ClassifyRelease(Drag(c.dx, c.dy));
        EXPECT_EQ(d.kind, c.kind) << c.dx << "," << c.dy;
        if (d.kind == ReleaseKind::Gesture) {
            EXPECT_EQ(d.vertical, c.vertical) << c.dx << "," << c.dy;
            EXPECT_EQ(d.upOrLeft, c.upOrLeft) << c.dx << "," << c.dy;
        }
    }
    // A 3 px gesture counts as a direction with strength 0.
    EXPECT_EQ(ClassifyRelease(Drag(3, 0)).n, 0);
}

TEST(Gesture, StrengthCountsTwelfthsOfTheWorkArea)
{
    // Each step is a twelfth of the work area: 1200 / 12 = 100 px across, so 99 gives 0, 100 gives
    // 1 and 600 gives 6. Vertically it is 720 / 12 = 60 px, so 360 gives 6.
    EXPECT_EQ(ClassifyRelease(Drag(600, 0)).n, 6);  // half the width
    EXPECT_EQ(ClassifyRelease(Drag(99, 0)).n, 0);
    EXPECT_EQ(ClassifyRelease(Drag(100, 0)).n, 1);
    EXPECT_EQ(ClassifyRelease(Drag(0, -360)).n, 6);
    // delta is the move itself in pixels.
    EXPECT_EQ(ClassifyRelease(Drag(30, 0)).delta, 30);
    ReleaseInput noArea = Drag(600, 0);
    // With an empty work area there is no step size, and the strength is 0.
    noArea.workArea = QSize();
    EXPECT_EQ(ClassifyRelease(noArea).n, 0);
}

TEST(Gesture, WhenAReleaseDecidesNothingOrOnlyClicks)
{
    // A missing press, an invalid click or a user pick each make even a click-sized release decide
    // nothing.
    ReleaseInput noPress = Drag(2, 0);
    noPress.pressX = -1;  // the press closed a menu
    EXPECT_EQ(ClassifyRelease(noPress).kind, ReleaseKind::None);
    ReleaseInput invalid = Drag(2, 0);
    invalid.clickValid = false;
    EXPECT_EQ(ClassifyRelease(invalid).kind, ReleaseKind::None);
    ReleaseInput picked = Drag(2, 0);
    picked.userPicked = true;
    EXPECT_EQ(ClassifyRelease(picked).kind, ReleaseKind::None);

    // With the list panel shown, a 300 px drag is only a click unless all-in-one or gestures over
    // the list are on. With gestures off it is always a click.
    ReleaseInput list = Drag(300, 0);
    list.listPanelVisible = true;
    EXPECT_EQ(ClassifyRelease(list).kind, ReleaseKind::Click);
    list.allInOne = true;
    EXPECT_EQ(ClassifyRelease(list).kind, ReleaseKind::Gesture);
    list.allInOne = false;
    list.gesturesIncludeList = true;
    EXPECT_EQ(ClassifyRelease(list).kind, ReleaseKind::Gesture);
    ReleaseInput off = Drag(300, 0);
    off.gesturesOn = false;
    EXPECT_EQ(ClassifyRelease(off).kind, ReleaseKind::Click);
}

TEST(Gesture, MirrorRule)
{
    // horizontal: Next Prev Forward Rewind Volume+ Volume- LRC-tune Exit
    struct Case {
        bool vertical;
        int chosen, opposite;
        std::optional<int> expect;
    };
    for (const Case& c :
         {Case{false, 0, 5, 1}, Case{false, 2, 0, 3}, Case{false, 5, 0, 4}, Case{false, 6, 0, 6}, Case{false, 7, 0, -1},
          Case{false, 7, 7, std::nullopt}, Case{false, -1, 3, -1},
          // vertical: ... Pg UpDn/FullScr (4) mirrors itself, Volume+ is 5
          Case{true, 4, 0, 4}, Case{true, 5, 0, 6}, Case{true, 1, 8, 0}, Case{true, 8, 8, std::nullopt}}) {
        // The table pairs a chosen option and its opposite with the expected opposite index. It is
        // empty where both are the same last option.
        const MirrorResult r = MirrorChoice(c.vertical, c.chosen, true, c.opposite);
        EXPECT_EQ(r.oppositeIndex, c.expect) << c.vertical << " " << c.chosen;
        // The opposite is switched on only for a non-negative index and when the chosen option is
        // not the last one: 7 across, 8 down.
        EXPECT_EQ(r.switchOppositeOn, c.expect.has_value() && *c.expect >= 0 && c.chosen != 7 + int(c.vertical))
            << c.vertical << " " << c.chosen;
    }
    // With the third argument false, nothing is switched on.
    EXPECT_FALSE(MirrorChoice(false, 2, false, 0).switchOppositeOn);
    EXPECT_TRUE(BoxFollowsOpposite(false, 2));
    EXPECT_TRUE(BoxFollowsOpposite(false, 3));
    EXPECT_FALSE(BoxFollowsOpposite(false, 4));
    EXPECT_TRUE(BoxFollowsOpposite(true, 4));
    EXPECT_FALSE(BoxFollowsOpposite(true, 5));
}
