/*
 * Two pure decisions: what a tray click does from the options and any pending timer wait, and
 * which list row a wheel step scrolls to, clamped to the list's ends.
 */
#include "shell/tray_rules.h"

namespace shell {

TrayClick DecideTrayClick(bool clickOn, bool doubleOn, int clickTicks)
{
    if (clickOn && !doubleOn)
        return TrayClick::RunClickAction;
    if (clickTicks != 0)
        return doubleOn ? TrayClick::RunDoubleAction : TrayClick::EndDoubleClick;
    return TrayClick::StartWait;
}

std::optional<int> WheelScrollTarget(int top, int listHeight, int rowHeight, int count, bool up)
{
    if (count <= 0 || rowHeight <= 0)
        return std::nullopt;
    const int rows = (listHeight - kListFrameHeight) / rowHeight;
    int target = up ? top - kWheelScrollBack : top + rows + kWheelScrollAhead;
    if (target < 0)
        target = 0;
    // For example, with 10 rows a target of 8 becomes row 9, while 7 stays 7.
    if (target > count - 3)
        target = count - 1;
    return target;
}

}  // namespace shell
