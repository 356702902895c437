#pragma once
// The window's size grips and the panel splitters as arithmetic: the outline a drag shows, the size a
// grip leaves on release, the split a splitter leaves, and the sizes the resize handler ignores.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace presentation {

// The edges a grip drag moves: the right edge alone (plain mini and desktop lyrics), or the bottom
// with the left or the right edge.
enum class GripEdges { Right, BottomLeft, BottomRight };

// The window rectangle while a grip is dragged by delta from start; the edges not dragged stay, and
// the rectangle never shrinks below one pixel.
QRect GripDragRect(const QRect& start, GripEdges edges, QPoint delta);

// The client size a grip leaves: raised to least (a zero dimension has no rule), then limited to the
// work area's size.
QSize GripReleaseSize(QSize dragged, QSize least, QSize workArea);

// Where a splitter lands: start moved by delta, within 1..extent (0 would read as "not set").
int SplitterDragPosition(int start, int delta, int extent);

// The resize handler ignores a client narrower than 200, or lower than 114 outside a compact mode.
inline constexpr QSize kLeastHandledClient{200, 114};
bool ResizeHandled(QSize client, bool compact);

}  // namespace presentation
