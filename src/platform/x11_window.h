#pragma once
// The window manager's view of our top-level windows on X11 (EWMH): which window is active, the
// stacking order, and the "above" state asked for by client message. Off X11 (the offscreen platform
// of the tests) every query answers "unknown" and every request does nothing.
#include <QRect>
#include <QtGlobal>

#include <vector>

namespace platform {

// Whether the application runs on an X server.
bool X11Available();
// _NET_ACTIVE_WINDOW, 0 when unknown.
quint32 ActiveWindow();
// _NET_CLIENT_LIST_STACKING: managed windows from the bottom to the top; empty when unknown.
std::vector<quint32> StackingOrder();
// A window's rectangle on the root window; empty when unknown.
QRect WindowRect(quint32 window);
// Asks the window manager to add or remove _NET_WM_STATE_ABOVE (a client message to the root
// window, so the window stays mapped).
void SetStateAbove(quint32 window, bool on);
// Asks the window manager to keep the window off the taskbar (_NET_WM_STATE_SKIP_TASKBAR) or not.
void SetStateSkipTaskbar(quint32 window, bool on);
// The window's current _NET_WM_STATE includes _NET_WM_STATE_ABOVE.
bool HasStateAbove(quint32 window);

}  // namespace platform
