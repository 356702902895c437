/*
 * Checks two pure rules. DecideTrayClick chooses what a tray click does from the click and
 * double-click options and the ticks of a running wait, where 0 means no wait is running.
 * WheelScrollTarget gives the row a wheel step should bring into view, or nothing.
 */
#include "shell/tray_rules.h"

#include <gtest/gtest.h>

using namespace shell;

// With only the click option on, a click acts at once, even mid-wait. Otherwise the first click
// starts the wait. A second click, with ticks above 0, runs the double action, or just ends the
// wait when double click is off.
TEST(TrayClick, ClickOptionsDecideWhetherTheClickWaitsForASecondOne)
{
    struct Case {
        bool clickOn, doubleOn;
        int ticks;
        TrayClick expected;
        const char* what;
    } cases[] = {
        {true, false, 0, TrayClick::RunClickAction, "click on, double off: at once"},
        {true, false, 3, TrayClick::RunClickAction, "click on, double off: at once, even mid-wait"},
        {true, true, 0, TrayClick::StartWait, "both on: the first click waits"},
        {true, true, 2, TrayClick::RunDoubleAction, "both on: the second click is the double click"},
        {false, false, 0, TrayClick::StartWait, "both off: the wait runs but nothing acts"},
        {false, false, 1, TrayClick::EndDoubleClick, "double off: a second click runs nothing"},
        {false, true, 1, TrayClick::RunDoubleAction, "only double on"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideTrayClick(c.clickOn, c.doubleOn, c.ticks), c.expected) << c.what;
}

TEST(WheelScrollTarget, ThreeRowsUpOrPastTheViewAndTheEndsHeld)
{
    constexpr int kRow = 19;
    // The list's height with its frame for exactly 20 whole rows. The third case adds 18 pixels,
    // which still leaves 20 whole rows.
    const int twentyRows = 20 * kRow + kListFrameHeight;
    struct Case {
        int top, height, rowHeight, count;
        bool up;
        std::optional<int> expected;
        const char* what;
    } cases[] = {
        {10, twentyRows, kRow, 100, true, 7, "up: three rows above the top"},
        {10, twentyRows, kRow, 100, false, 32, "down: two rows past the 20 in view"},
        {10, twentyRows + kRow - 1, kRow, 100, false, 32, "a row cut by the bottom does not count"},
        {1, twentyRows, kRow, 100, true, 0, "up near the start: the first row"},
        {76, twentyRows, kRow, 100, false, 99, "down near the end: the last row"},
        {75, twentyRows, kRow, 100, false, 97, "down to the third-last row stays there"},
        {75, twentyRows, kRow, 100, true, 72, "up near the end moves normally"},
        {0, twentyRows, kRow, 2, true, 1, "two rows: any target is beyond the third-last"},
        {10, twentyRows, 0, 100, false, std::nullopt, "rows without height: no scroll"},
        {0, twentyRows, kRow, 0, false, std::nullopt, "an empty list: no scroll"},
    };
    // With 20 rows in view, up from top 10 gives 10 - 3 = 7, and down gives 10 + 20 + 2 = 32. From
    // top 76, down would give 98, past the third-last row 97, so the last row 99 is taken; from
    // top 75 it gives exactly 97 and stays. With two rows the third-last is -1, so even an upward
    // step gives the last row 1.
    for (const Case& c : cases)
        EXPECT_EQ(WheelScrollTarget(c.top, c.height, c.rowHeight, c.count, c.up), c.expected) << c.what;
}
