#pragma once
// The tray icon's and the wheel watch's decisions on plain data: what a left click on the icon does
// with the click options, and which row the wheel over the inactive window's list brings into view.
#include <optional>

namespace shell {

// What a left click on the tray icon does.
enum class TrayClick {
    RunClickAction,   // the click action, at once
    RunDoubleAction,  // the second click within the double-click time, with the double-click action on
    EndDoubleClick,   // the second click, with the double-click action off: nothing runs
    StartWait,        // the first click: the click action may run once the double-click time is over
};
// clickOn, doubleOn: cbTrayClk, cbTrayDblClk; clickTicks: the command timer's wait (0 = none waits).
TrayClick DecideTrayClick(bool clickOn, bool doubleOn, int clickTicks);

// X pointer buttons the wheel watch reads.
inline constexpr int kMiddleButton = 2, kWheelUpButton = 4, kWheelDownButton = 5;

// Rows the wheel moves beyond the rows in view, and how far up it jumps.
inline constexpr int kWheelScrollBack = 3, kWheelScrollAhead = 2;
// The list's height that holds no row (its frame).
inline constexpr int kListFrameHeight = 4;
// The row one wheel event over the list brings fully into view: from the list's top row up three
// rows, or past the rows in view; a target beyond the third-last row is the last row. Nothing for an
// empty list or rows without height.
std::optional<int> WheelScrollTarget(int top, int listHeight, int rowHeight, int count, bool up);

}  // namespace shell
