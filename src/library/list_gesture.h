#pragma once
// A left-button drag over the track list: a gesture whose strength counts twelfths of the work area,
// as on the window's surface, or, with "Pg UpDn/FullScr" chosen for "Up", whole pages of the list;
// and the release at the list's top or bottom edge, after which the list is repainted.
#include "controls/gesture.h"

#include <QPoint>
#include <QSize>

#include <vector>

namespace library {

struct ListDragInput {
    bool gesturesOn = false;
    bool gesturesIncludeList = false;  // the gesture page's "Playlist" scope
    bool userPicked = false;           // a double click came before the release
    bool multiSelection = false;       // two rows were selected by the press
    bool upPages = false;              // the action chosen for "Up" is "Pg UpDn/FullScr"
    QPoint press, release;
    QSize workArea;
};

enum class ListDragKind { None, Action, Page };

struct ListDragDecision {
    ListDragKind kind = ListDragKind::None;
    controls::ReleaseDecision gesture;  // axis, direction, N and the signed move
};

// A click, a diagonal drag or a drag the options leave out is None.
ListDragDecision ClassifyListDrag(const ListDragInput& in);

// The row a vertical paging drag of distance pixels aims at, from the top visible row; -1 when the
// list has no rows or no room for one. An upward drag shows later rows.
int PagingTarget(int top, int rowCount, int listHeight, int rowHeight, int distance, bool up);

// The rows made visible one after another on the way to target, one step per timer tick: every
// third row from the view's edge in the direction of travel, ending on target.
std::vector<int> PagingSteps(int top, int visibleRows, int target);

// The list's own milliseconds between two paging steps (each a repaint).
inline constexpr int kPagingStepMs = 33;

// A release at the list's top edge or below its last whole row (y in the list's coordinates).
bool ReleaseAtListEdge(int y, int listHeight, int rowHeight);

}  // namespace library
