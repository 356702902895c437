// The tick's window duties: docking at a screen edge, the slide, and which mouse watch is wanted.
#include "presentation/edge_hide.h"

#include <vector>

#include <gtest/gtest.h>

using namespace presentation;

// Each case docks a 320 by 200 window on a 1920 by 1080 screen. A docked window hides with one
// pixel row or column left on screen: the right edge hides at 1919 and the left at 1 - 320 = -319.
// It shows flush against its edge, as 1920 - 320 = 1600 for the right or 1080 - 200 = 880 for the
// bottom.
TEST(EdgeHide, DockingEdgesAndPositions)
{
    const QRect screen(0, 0, 1920, 1080);
    // The two bar areas stop short of the screen, at x 48 on the left and y 1040 at the bottom; in
    // the cases a window touching such an edge does not dock there.
    const QRect fullArea(0, 0, 1920, 1080), leftBar(48, 0, 1872, 1080), bottomBar(0, 0, 1920, 1040);
    struct Case {
        const char* what;
        QRect window, area;
        DockEdge edge;
        int hidden, shown;
    } cases[] = {
        {"right", QRect(1600, 300, 320, 200), fullArea, deRight, 1919, 1600},
        {"left", QRect(0, 300, 320, 200), fullArea, deLeft, -319, 0},
        {"top", QRect(500, -5, 320, 200), fullArea, deTop, -199, 0},
        {"bottom above a task bar", QRect(500, 840, 320, 200), bottomBar, deNone, 0, 0},
        {"bottom", QRect(500, 880, 320, 200), fullArea, deBottom, 1079, 880},
        {"left with a task bar there", QRect(0, 300, 320, 200), leftBar, deNone, 0, 0},
        {"nowhere", QRect(500, 300, 320, 200), fullArea, deNone, 0, 0},
    };
    for (const Case& c : cases) {
        const EdgeDock d = FindDockedEdge(c.window, c.area, screen);
        EXPECT_EQ(d.edge, c.edge) << c.what;
        // An undocked window has no hidden or shown position to check.
        if (d.edge == deNone)
            continue;
        EXPECT_EQ(HiddenPosition(d, c.window, screen), c.hidden) << c.what;
        EXPECT_EQ(ShownPosition(d), c.shown) << c.what;
    }
    // the slide: slow at both ends, ending exactly on the target
    std::vector<int> steps;
    // One position per entry of kSlideTwelfths, from 0 towards -319. The expected steps are 26 or
    // 27 apart at both ends and 53 apart in the middle, and the last is the target itself.
    for (int i = 0; i < int(kSlideTwelfths.size()); ++i)
        steps.push_back(SlidePosition(0, -319, i));
    EXPECT_EQ(steps, (std::vector<int>{-26, -53, -106, -159, -212, -265, -292, -319}));
}

TEST(EdgeHide, NoSlideAgainWhereTheWindowManagerStoppedTheLast)
{
    // In the cases, clearing its first flag ("a slide still running") or its fourth ("rest not
    // seen yet") makes a slide wanted again at the same position.
    const SlideRecord stopped{true, true, -479, true, -432};  // went for -479, rests at -432
    struct Case {
        const char* what;
        SlideRecord last;
        bool horizontal;
        int current, target;
        bool wanted;
    } cases[] = {
        {"already there", {}, true, -479, -479, false},
        {"a first slide", {}, true, 0, -479, true},
        {"stopped short: not again", stopped, true, -432, -479, false},
        {"moved since", stopped, true, -400, -479, true},
        {"back the other way", stopped, true, -432, 0, true},
        {"a slide still running", {false, true, -479, false, 0}, true, -432, -479, true},
        {"rest not seen yet", {true, true, -479, false, 0}, true, -432, -479, true},
        {"the other axis", stopped, false, -432, -479, true},
    };
    // Per the cases, a slide is refused when the window already sits on the target. It is also
    // refused when the recorded slide on the same axis went for the same target and came to rest
    // exactly where the window now is. Any other position, direction or axis asks for one.
    for (const Case& c : cases)
        EXPECT_EQ(SlideWanted(c.last, c.horizontal, c.current, c.target), c.wanted) << c.what;
}

// HookInputs is filled in order, with the current mode as its first field. The decision gives the
// wanted mode and, for each of the tray and list hooks, whether to keep, install or remove it.
// When both could apply, the tray is chosen and the list hook is kept as it is.
TEST(EdgeHide, MouseHookModes)
{
    struct Case {
        const char* what;
        HookInputs in;
        int mode;
        HookAction tray, list;
    } cases[] = {
        {"off", {}, mhNone, HookAction::Keep, HookAction::Keep},
        {"global in full screen", {mhNone, true, true}, mhTray, HookAction::Install, HookAction::Keep},
        {"global over the tray", {mhNone, true, false, true}, mhTray, HookAction::Install, HookAction::Keep},
        {"global elsewhere", {mhTray, true}, mhTray, HookAction::Remove, HookAction::Keep},
        {"wheel over the inactive list", {mhNone, false, false, false, true, true, false, true, false}, mhList,
         HookAction::Keep, HookAction::Install},
        {"a window covers the pointer", {mhNone, false, false, false, true, true, false, true, true}, mhNone,
         HookAction::Keep, HookAction::Remove},
        {"the player is active", {mhNone, false, false, false, true, true, true, true, false}, mhNone,
         HookAction::Keep, HookAction::Keep},
        {"the tray wins over the list", {mhNone, true, false, true, true, true, false, true, false}, mhTray,
         HookAction::Install, HookAction::Keep},
    };
    for (const Case& c : cases) {
        const HookDecision d = DecideMouseHook(c.in);
        EXPECT_EQ(d.mode, c.mode) << c.what;
        EXPECT_EQ(d.tray, c.tray) << c.what;
        EXPECT_EQ(d.list, c.list) << c.what;
    }
}
