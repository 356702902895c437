/*
 * Sorts a left-button release into a click, a one-axis gesture or nothing by comparing it with its
 * press point, and translates between a direction's list index and a GestureKind, on which the
 * gesture page's mirror rule is built.
 */
#include "controls/gesture.h"

#include <cstdlib>

namespace controls {

ReleaseDecision ClassifyRelease(const ReleaseInput& in)
{
    ReleaseDecision d;
    // a release without a recorded press (it closed a menu or went elsewhere) decides nothing
    if (!in.clickValid || in.userPicked || in.pressX < 0)
        return d;
    const int dx = std::abs(in.x - in.pressX);
    const int dy = std::abs(in.y - in.pressY);
    // Gestures off, or the list panel shown while gestures do not cover it, make every release a
    // click, however far it moved.
    if (!in.gesturesOn || (in.listPanelVisible && !in.gesturesIncludeList && !in.allInOne)
        || (dx < kClickSlop && dy < kClickSlop)) {
        d.kind = ReleaseKind::Click;
        return d;
    }
    // An axis wins only when its move is over three times the other's: dx 30 and dy 12 give 36 <
    // 30 false and 90 < 12 false, so the result stays None.
    if (3 * dy < dx) {
        d.kind = ReleaseKind::Gesture;
        d.upOrLeft = in.x <= in.pressX;
        d.delta = in.x - in.pressX;
        // N counts whole twelfths: dx 300 across a 1200-wide area gives 300 * 12 / 1200 = 3; an
        // empty work area gives 0.
        d.n = in.workArea.width() > 0 ? dx * kGestureSteps / in.workArea.width() : 0;
    } else if (3 * dx < dy) {
        d.kind = ReleaseKind::Gesture;
        d.vertical = true;
        d.upOrLeft = in.y <= in.pressY;
        d.delta = in.y - in.pressY;
        d.n = in.workArea.height() > 0 ? dy * kGestureSteps / in.workArea.height() : 0;
    }
    return d;  // a diagonal drag is neither
}

namespace {

constexpr int kHorizontalCount = 8, kVerticalCount = 9;

int ListCount(bool vertical)
{
    return vertical ? kVerticalCount : kHorizontalCount;
}

int IndexOfKind(bool vertical, GestureKind k)
{
    // Horizontal lists skip the page action, so every kind after it sits one index lower there:
    // gkVolumeUp (5) is index 4.
    return vertical || k < gkPageOrFullScreen ? int(k) : int(k) - 1;
}

GestureKind Counterpart(GestureKind k)
{
    switch (k) {
    case gkNext: return gkPrev;
    case gkPrev: return gkNext;
    case gkForward: return gkRewind;
    case gkRewind: return gkForward;
    case gkVolumeUp: return gkVolumeDown;
    case gkVolumeDown: return gkVolumeUp;
    default: return k;  // the page action and the lyric tune mirror themselves
    }
}

}  // namespace

std::optional<GestureKind> GestureKindOf(bool vertical, int index)
{
    if (index < 0 || index >= ListCount(vertical))
        return std::nullopt;
    return GestureKind(vertical || index < gkPageOrFullScreen ? index : index + 1);
}

MirrorResult MirrorChoice(bool vertical, int chosenIndex, bool chosenBoxOn, int oppositeIndex)
{
    MirrorResult r;
    const auto kind = GestureKindOf(vertical, chosenIndex);
    if (!kind || *kind == gkExit) {
        if (GestureKindOf(vertical, oppositeIndex) != gkExit)
            r.oppositeIndex = -1;
        return r;
    }
    // Horizontal Next (index 0) puts Prev (index 1) in the opposite list; kinds that mirror
    // themselves copy their own index.
    r.oppositeIndex = IndexOfKind(vertical, Counterpart(*kind));
    r.switchOppositeOn = chosenBoxOn;
    return r;
}

bool BoxFollowsOpposite(bool vertical, int chosenIndex)
{
    const auto kind = GestureKindOf(vertical, chosenIndex);
    return kind && (*kind == gkForward || *kind == gkRewind || (vertical && *kind == gkPageOrFullScreen));
}

}  // namespace controls
