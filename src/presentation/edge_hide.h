#pragma once
// The window duties of the 33 ms display tick, as pure decisions: sliding the window out of view at
// a screen edge it is docked to, and which wheel watch (mouse hook mode) the pointer asks for.
#include <QPoint>
#include <QRect>

#include <array>

namespace presentation {

enum DockEdge : int { deNone, deRight, deLeft, deTop, deBottom };

struct EdgeDock {
    DockEdge edge = deNone;
    int dockPos = 0;  // Left (right, left) or Top (top, bottom) of the docked window
};

// The first edge the window (its client rectangle on the screen) lies at or beyond: right, left, top,
// bottom. The left and top edges count only where the work area starts at the screen's edge, the
// right and bottom only where it reaches the screen's edge (a task bar there blocks docking).
EdgeDock FindDockedEdge(const QRect& window, const QRect& workArea, const QRect& screen);
// Left or Top that leaves one pixel column or row of the client on screen.
int HiddenPosition(const EdgeDock& dock, const QRect& window, const QRect& screen);
// Left or Top that brings the window back to the docking position.
int ShownPosition(const EdgeDock& dock);
// The edge moves Left (true) or Top (false).
bool MovesLeft(DockEdge edge);

// The slide: placements at i/12 of the way, slow at both ends, one every 33 ms.
constexpr std::array<int, 8> kSlideTwelfths{1, 2, 4, 6, 8, 10, 11, 12};
constexpr int kSlideStepMs = 33;
int SlidePosition(int from, int to, int step);

// The last slide, as far as the next one needs it.
struct SlideRecord {
    bool ended = false;       // it ran all its steps
    bool horizontal = true;
    int to = 0;               // where it went
    bool restKnown = false;   // where the window came to rest after it (known a tick later)
    int rest = 0;
};
// Whether a slide from `current` to `target` is to start. Not when the window lies there already,
// nor toward the last slide's end while the window rests where that one left it: a window manager
// may stop a slide short (one keeps a tenth of a normal window on the screen), and trying again at
// every tick would hold the display for good.
bool SlideWanted(const SlideRecord& last, bool horizontal, int current, int target);

// Mouse hook modes.
enum MouseHookModes : int { mhNone = -1, mhTray = 0, mhList = 1 };
enum class HookAction { Keep, Install, Remove };

struct HookInputs {
    int mode = mhNone;
    bool global = false;          // the hot keys are global, with the tray wheel
    bool fullScreen = false;
    bool pointerInTray = false;
    bool listPanelVisible = false;
    bool wheelTransparent = false;  // cbWheelTran
    bool appActive = false;
    bool pointerOverWindow = false;   // inside the main window's rectangle
    bool pointerCovered = false;      // a window above ours holds the pointer and overlaps ours
};
struct HookDecision {
    int mode = mhNone;
    HookAction tray = HookAction::Keep;  // the global (tray) step
    HookAction list = HookAction::Keep;  // the wheel-transparent list step
};
HookDecision DecideMouseHook(const HookInputs& in);

}  // namespace presentation
