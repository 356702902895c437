// The track list's drags: a gesture as on the window's surface, or whole pages of the list shown in
// timer steps; window dragging from a list press; the repaint after a release at a list's edge.
#include "shell/form/main_form.h"

#include "library/list_gesture.h"
#include "presentation/window_size.h"
#include "settings/form/options_form.h"

#include <cstdlib>

void TMainForm::BindListGestures()
{
    // Each timer tick performs one paging step.
    DragPaging.timer.OnTimer = [this] { ListPagingStep(); };
}

// A list press arms window dragging when gestures are off, or whenever Alt is held.
void TMainForm::ListPressArmsWindowDrag(Qt::KeyboardModifiers modifiers)
{
    const bool gestures = Options.gestures;
    ListWindowDrag = !gestures || modifiers.testFlag(Qt::AltModifier);
}

void TMainForm::MListKeyUp(bool autoRepeat)
{
    // Releasing a key, but not its auto-repeat, disarms the drag, for example when Alt is let go
    // before moving.
    if (!autoRepeat)
        ListWindowDrag = false;
}

// Returns true when the move became a window drag, and the caller then skips the hover hint. A
// negative press x means no press is pending.
bool TMainForm::ListDragMove(QPoint p, Qt::MouseButtons buttons)
{
    if (!ListWindowDrag || !(buttons & Qt::LeftButton) || ListClick.press.x() < 0)
        return false;
    // a click's small jitter stays a click: the move starts where a drag would
    if (!presentation::DragThresholdReached(ListClick.press, p))
        return false;
    // Disarming and resetting the press make one press move the window at most once.
    ListWindowDrag = false;
    ListClick.press = QPoint(-1, -1);
    PressX = -1;
    DragMoveWindow();
    return true;
}

// Options and state are gathered into ListDragInput. ClassifyListDrag decides between paging and a
// gesture action, and ListMultiSelection is cleared after every drag.
void TMainForm::MListGesture(QPoint press, QPoint release)
{
    const settings::Options& o = Options;
    library::ListDragInput in;
    in.gesturesOn = o.gestures;
    in.gesturesIncludeList = o.gesturesOverList;
    in.userPicked = UserPicked;
    in.multiSelection = ListMultiSelection;
    in.upPages = controls::GestureKindOf(true, o.gestureUpAction) == controls::gkPageOrFullScreen;
    in.press = press;
    in.release = release;
    in.workArea = WorkArea().size();
    const library::ListDragDecision d = library::ClassifyListDrag(in);
    ListMultiSelection = false;
    const controls::ReleaseDecision& g = d.gesture;
    if (d.kind == library::ListDragKind::Page) {
        StartListPaging(g.upOrLeft, std::abs(g.delta));
    } else if (d.kind == library::ListDragKind::Action) {
        // The action runs only if the gesture for that direction is enabled.
        if (o.gestureOn(g.vertical, g.upOrLeft))
            RunGestureAction(g.vertical, g.upOrLeft, o.gestureAction(g.vertical, g.upOrLeft), g.n, g.delta);
    }
}

void TMainForm::StartListPaging(bool up, int distance)
{
    // The target top row comes from the current top row, the row count, the list and row heights,
    // and the drag distance. PagingSteps lists the scroll positions that lead to it.
    const int target =
        library::PagingTarget(MList.TopIndex, MList.Count(), Geometry.MList.height(), RowHeight, distance, up);
    DragPaging.steps = library::PagingSteps(MList.TopIndex, VisibleRows(MList), target);
    DragPaging.next = 0;
    if (DragPaging.steps.empty())
        return;
    // The first step is taken at once; the timer is started only if steps remain.
    ListPagingStep();
    if (DragPaging.next < DragPaging.steps.size()) {
        DragPaging.timer.setLive(Timer2.live());  // ticks by itself only where the window's timers do
        DragPaging.timer.setEnabled(true);
    }
}

void TMainForm::ListPagingStep()
{
    // Each call scrolls to the next step. Once none remain, the timer stops and the scroll thumb
    // is updated.
    if (DragPaging.next < DragPaging.steps.size())
        ScrollIntoView(&MList, DragPaging.steps[DragPaging.next++]);
    if (DragPaging.next >= DragPaging.steps.size()) {
        DragPaging.timer.setEnabled(false);
        UpdateThumb(&MList);
    }
}

void TMainForm::MListMouseUp(ListView* list, QPoint p)
{
    const bool marks = list == &MList ? Geometry.trackScrollMarks : Geometry.playlistScrollMarks;
    const QRect r = ListWindowRect(*list);
    // A release near a list's edge while scroll marks show switches Timer2 to the list repaint
    // interval.
    if (marks && library::ReleaseAtListEdge(p.y() - r.top(), r.height(), RowHeight))
        Timer2.setInterval(cmListRepaint);
}
