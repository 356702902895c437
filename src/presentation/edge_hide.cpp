/*
 * Turns window, work area and screen rectangles into docking decisions, and pointer state into a
 * mouse hook mode. FindDockedEdge gives an edge and its docking coordinate. HiddenPosition and
 * ShownPosition turn that into the two ends of a slide. SlidePosition places the window between
 * them step by step, and SlideWanted refuses a slide that only repeats one a window manager cut
 * short. DecideMouseHook stands apart from the docking code.
 */
#include "presentation/edge_hide.h"

#include <algorithm>

namespace presentation {

namespace {
// The denominator for kSlideTwelfths; its last entry, 12, puts the final step exactly on `to`.
constexpr int kSlideDivisions = 12;
}

EdgeDock FindDockedEdge(const QRect& window, const QRect& workArea, const QRect& screen)
{
    const int waRight = workArea.x() + workArea.width(), waBottom = workArea.y() + workArea.height();
    const int scRight = screen.x() + screen.width(), scBottom = screen.y() + screen.height();
    // Example: a work area whose right edge is 1920 and a window 400 wide give 1520, so a window
    // at x 1520 or beyond docks right.
    const int rightDock = waRight - window.width();
    if (waRight == scRight && window.x() >= rightDock)
        return {deRight, rightDock};
    if (workArea.x() == screen.x() && window.x() <= screen.x())
        return {deLeft, screen.x()};
    if (workArea.y() == screen.y() && window.y() <= screen.y())
        return {deTop, screen.y()};
    const int bottomDock = waBottom - window.height();
    if (waBottom == scBottom && window.y() >= bottomDock)
        return {deBottom, bottomDock};
    return {};
}

int HiddenPosition(const EdgeDock& dock, const QRect& window, const QRect& screen)
{
    switch (dock.edge) {
    case deRight:
        // Example: 1520 + 400 - 1 = 1919, so only the window's first column stays on a screen
        // ending at 1920.
        return dock.dockPos + window.width() - 1;
    case deLeft:
        return screen.x() + 1 - window.width();
    case deTop:
        return screen.y() + 1 - window.height();
    case deBottom:
        return dock.dockPos + window.height() - 1;
    default:
        // deNone returns the current coordinate, so nothing moves; MovesLeft is false for it, so
        // it uses y.
        return MovesLeft(dock.edge) ? window.x() : window.y();
    }
}

int ShownPosition(const EdgeDock& dock) { return dock.dockPos; }

bool MovesLeft(DockEdge edge) { return edge == deRight || edge == deLeft; }

int SlidePosition(int from, int to, int step)
{
    // Steps outside 0..7 are clamped, so step 7 or later lands on `to`. Example: from 0 to 120 at
    // step 2 gives 120 * 4 / 12 = 40.
    const int twelfths = kSlideTwelfths[size_t(std::clamp(step, 0, int(kSlideTwelfths.size()) - 1))];
    return from + (to - from) * twelfths / kSlideDivisions;
}

bool SlideWanted(const SlideRecord& last, bool horizontal, int current, int target)
{
    if (current == target)
        return false;
    return !(last.ended && last.restKnown && last.horizontal == horizontal && last.to == target
             && last.rest == current);
}

HookDecision DecideMouseHook(const HookInputs& in)
{
    HookDecision d;
    d.mode = in.mode;
    if (in.global) {
        if (in.fullScreen || in.pointerInTray) {
            d.mode = mhTray;
            d.tray = HookAction::Install;
        } else {
            d.tray = HookAction::Remove;
        }
    }
    // The list hook is decided only when the tray step did not pick the tray mode; otherwise its
    // action stays Keep.
    if (d.mode != mhTray && in.listPanelVisible && in.wheelTransparent && !in.appActive) {
        if (in.pointerOverWindow && !in.pointerCovered) {
            d.mode = mhList;
            d.list = HookAction::Install;
        } else {
            d.list = HookAction::Remove;
        }
    }
    return d;
}

}  // namespace presentation
