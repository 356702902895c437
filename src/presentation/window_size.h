#pragma once
// The window's own size and place as arithmetic: zoom steps, the smallest sizes, snapping to the work
// area's edges, the drag threshold and the lyric line a drag previews, and the tray tip text.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace presentation {

inline constexpr int kZoomSteps = 6;
// The step after step (6 wraps to 1); a stored value out of 1..6 starts again at 1.
int NextZoomStep(int step);
// The options dialog's caption of a step: "100%" .. "400%".
QString ZoomCaption(int step);

// The smallest client size the window keeps; minimum is the table's size (0 where no row holds).
// A dimension below its minimum is raised to it.
QSize RaiseToMinimum(QSize size, QSize minimum);
// The minimalist layout's only height rule.
int MinimalistMinimumHeight(int rowHeight, int progressHeight);

// Edge snapping after a drag: within the snap distance of a work-area edge (strictly) the window
// lands on that edge. The distance is 10, or the room the work area leaves when that is below 10 and
// not 0 (a window larger than the work area then never snaps).
inline constexpr int kSnapDistance = 10;
int SnapDistance(int workExtent, int windowExtent);
QPoint SnapToWorkArea(QPoint topLeft, QSize window, const QRect& workArea);

// A press becomes a window drag once the pointer is this far from the press point on either axis.
inline constexpr int kDragThreshold = 3;
bool DragThresholdReached(QPoint press, QPoint now);

// The lyric drag preview: the gesture axis a drag follows (0 none, 1 vertical, 2 horizontal), and
// whether the pointer has left the press point far enough along it.
inline constexpr int kAxisSlack = 2;
bool AlongDragAxis(int axis, QPoint press, QPoint now);
// The time a preview drag points at: distance scaled by the seek step (tenths per 120 pixels of the
// work area's extent), forward or back from position, kept within 0..length.
int PreviewTime(int position, int length, int seekStep, int distance, int workExtent, bool forward);
// The lyric line shown for time: -1 before the first line, else the line whose next line starts at or
// after the time (the last line when none does). Starts are taken less the offset.
int LyricLineAt(const std::vector<int>& starts, int offset, int time);

// The tray tip: the title as plain text, at most 127 characters, never ending in half a pair.
inline constexpr int kTrayTipLength = 127;
QString TrayTipText(const QString& title);

}  // namespace presentation
