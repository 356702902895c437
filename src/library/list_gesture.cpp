#include "library/list_gesture.h"

#include <algorithm>
#include <cstdlib>

namespace library {

namespace {
// The list's frame and the rows' spacing take this many pixels of its height.
constexpr int kListInnerMargin = 4;
// Each paging step shows this many more rows.
constexpr int kPagingStride = 3;
// A target this close to the end goes to the last row.
constexpr int kPagingTail = 3;
// Rows above this many pixels from the list's top are at its edge.
constexpr int kTopEdge = 2;
}  // namespace

ListDragDecision ClassifyListDrag(const ListDragInput& in)
{
    ListDragDecision d;
    const QPoint move = in.release - in.press;
    const bool click = std::abs(move.x()) < controls::kClickSlop && std::abs(move.y()) < controls::kClickSlop;
    if (click || in.userPicked || in.multiSelection || !in.gesturesOn || !in.gesturesIncludeList)
        return d;
    controls::ReleaseInput r;
    r.gesturesOn = true;
    r.listPanelVisible = true;
    r.gesturesIncludeList = true;
    r.pressX = in.press.x();
    r.pressY = in.press.y();
    r.x = in.release.x();
    r.y = in.release.y();
    r.workArea = in.workArea;
    d.gesture = controls::ClassifyRelease(r);
    if (d.gesture.kind != controls::ReleaseKind::Gesture)
        return d;
    d.kind = d.gesture.vertical && in.upPages ? ListDragKind::Page : ListDragKind::Action;
    return d;
}

int PagingTarget(int top, int rowCount, int listHeight, int rowHeight, int distance, bool up)
{
    const int inner = listHeight - kListInnerMargin;
    if (rowCount <= 0 || inner <= 0 || rowHeight <= 0)
        return -1;
    const int pages = std::abs(distance) * 2 / inner + 1;
    const int rows = inner / rowHeight;
    int target = up ? top + (pages + 1) * rows - 1 : top - pages * rows;
    if (target < 0)
        target = 0;
    if (target > rowCount - kPagingTail)
        target = rowCount - 1;
    return target;
}

std::vector<int> PagingSteps(int top, int visibleRows, int target)
{
    std::vector<int> steps;
    if (target < 0)
        return steps;
    const int bottom = top + std::max(visibleRows, 1) - 1;
    if (target > bottom)
        for (int row = bottom + kPagingStride; row < target; row += kPagingStride)
            steps.push_back(row);
    else if (target < top)
        for (int row = top - kPagingStride; row > target; row -= kPagingStride)
            steps.push_back(row);
    steps.push_back(target);
    return steps;
}

bool ReleaseAtListEdge(int y, int listHeight, int rowHeight)
{
    if (rowHeight <= 0)
        return false;
    return y <= kTopEdge || y >= listHeight - (listHeight - kTopEdge) % rowHeight;
}

}  // namespace library
