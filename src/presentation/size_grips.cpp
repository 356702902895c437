/*
 * Works out the geometry behind the window's size grips and panel splitters: the outline shown
 * while a grip is dragged, the size kept on release, where a splitter lands, and which client
 * sizes the resize handler acts on. Nothing is stored, so each pointer move is computed again from
 * the drag's start.
 */
#include "presentation/size_grips.h"

#include <algorithm>

namespace presentation {

QRect GripDragRect(const QRect& start, GripEdges edges, QPoint delta)
{
    QRect r = start;
    // With BottomLeft the right edge stays put. Otherwise it moves by delta.x but never passes
    // left. For example, a right edge at 99 dragged by 10 becomes 109, and dragged by -200 it
    // stops at left.
    r.setRight(std::max(start.left(), start.right() + (edges == GripEdges::BottomLeft ? 0 : delta.x())));
    if (edges == GripEdges::BottomLeft)
        r.setLeft(std::min(start.right(), start.left() + delta.x()));
    if (edges != GripEdges::Right)
        r.setBottom(std::max(start.top(), start.bottom() + delta.y()));
    return r;
}

QSize GripReleaseSize(QSize dragged, QSize least, QSize workArea)
{
    QSize s = dragged.expandedTo(least);
    // A work-area dimension of zero or less sets no limit. The limit is applied after least, so it
    // wins when the two disagree.
    if (workArea.width() > 0)
        s.setWidth(std::min(s.width(), workArea.width()));
    if (workArea.height() > 0)
        s.setHeight(std::min(s.height(), workArea.height()));
    return s;
}

int SplitterDragPosition(int start, int delta, int extent) { return std::clamp(start + delta, 1, std::max(extent, 1)); }

bool ResizeHandled(QSize client, bool compact)
{
    return client.width() >= kLeastHandledClient.width() && (compact || client.height() >= kLeastHandledClient.height());
}

}  // namespace presentation
