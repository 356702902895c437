#pragma once
// A left-button release on the window's free surface: a click, a gesture in one of four directions
// whose strength N counts twelfths of the work area, or nothing; and the gesture page's mirror rule.
#include <QSize>

#include <optional>

namespace controls {

// A release this close to its press (in both X and Y) is a click.
inline constexpr int kClickSlop = 3;
// The work area is cut into this many steps of gesture strength.
inline constexpr int kGestureSteps = 12;

struct ReleaseInput {
    bool clickValid = true;
    bool userPicked = false;
    bool gesturesOn = false;
    bool listPanelVisible = false;
    bool gesturesIncludeList = false;
    bool allInOne = false;
    int pressX = -1, pressY = -1;
    int x = 0, y = 0;
    QSize workArea;
};

enum class ReleaseKind { None, Click, Gesture };

struct ReleaseDecision {
    ReleaseKind kind = ReleaseKind::None;
    bool vertical = false;
    bool upOrLeft = false;  // the direction: up (vertical) or left (horizontal)
    int n = 0;              // twelfths of the work area dragged
    int delta = 0;          // the signed move along the gesture's axis
};

ReleaseDecision ClassifyRelease(const ReleaseInput& in);

// One action list for both axes: the horizontal lists lack "Pg UpDn/FullScr" (index 4 of the vertical).
enum GestureKind : int {
    gkNext,
    gkPrev,
    gkForward,
    gkRewind,
    gkPageOrFullScreen,
    gkVolumeUp,
    gkVolumeDown,
    gkLrcTune,
    gkExit
};
// The action of an item index of a direction's list; nullopt for no choice.
std::optional<GestureKind> GestureKindOf(bool vertical, int index);

// The mirror rule of the gesture page. The opposite list's new index for a choice in one list (-1
// clears it); nullopt leaves it alone ("Exit" or no choice while the opposite holds "Exit").
struct MirrorResult {
    std::optional<int> oppositeIndex;
    bool switchOppositeOn = false;  // the changed direction's box is on and the choice has a counterpart
};
MirrorResult MirrorChoice(bool vertical, int chosenIndex, bool chosenBoxOn, int oppositeIndex);
// Whether switching a direction's box also switches the opposite one (seek and page actions).
bool BoxFollowsOpposite(bool vertical, int chosenIndex);

}  // namespace controls
