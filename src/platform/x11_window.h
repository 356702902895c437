#pragma once
// The window manager's view of our top-level windows on X11 (EWMH): which window is active, the
// stacking order, the states asked for by client message, the compositor's blur request and the
// desktop background. Off X11 (the offscreen platform of the tests) every query answers "unknown" and
// every request does nothing.
#include <QRect>
#include <QtGlobal>

#include <vector>

class QImage;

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
// For a window about to be mapped (the window manager ignores requests for unmapped windows and
// reads the property when it manages one): sets or clears ABOVE and SKIP_TASKBAR in its
// _NET_WM_STATE, keeping the other states.
void PresetStates(quint32 window, bool above, bool skipTaskbar);
// The window's current _NET_WM_STATE includes _NET_WM_STATE_ABOVE.
bool HasStateAbove(quint32 window);
// Pinned to the desktop: _NET_WM_STATE_BELOW with SKIP_TASKBAR and SKIP_PAGER, by client message.
void SetStatePinned(quint32 window, bool on);
// Pointer pass-through: an empty input shape lets every press, release and motion reach the window
// beneath, while the window keeps its keyboard focus and its window-manager states; off gives the
// window its whole rectangle back. Nothing else of the window changes, so it stays mapped.
void SetPointerPassThrough(quint32 window, bool on);
// The window manager lists _NET_WM_STATE_BELOW in _NET_SUPPORTED (pinning can be offered).
bool SupportsStateBelow();
// A compositing manager owns the _NET_WM_CM_S<screen> selection.
bool CompositorRunning();
// Asks the compositor to blur behind `region` (window coordinates); an empty region removes the request.
void SetBlurBehindRegion(quint32 window, const QRect& region);
// The desktop background: _XROOTPMAP_ID, else ESETROOT_PMAP_ID; 0 when no program set one.
quint32 RootBackgroundPixmap();
// `rect` (root coordinates) of a pixmap as 32-bit pixels; the parts beyond the pixmap stay black.
// A null image when the pixmap cannot be read.
QImage GrabPixmap(quint32 pixmap, const QRect& rect);

}  // namespace platform
