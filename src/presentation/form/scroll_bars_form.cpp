// The lists' painted scroll bars on the window: the thumbs the painter draws, paging and thumb
// dragging on a list's right-hand strip, and the wheel that first only focuses a list.
#include "shell/form/main_form.h"

#include "presentation/skin_scroll_bar.h"

#include <QApplication>
#include <QCursor>
#include <QWheelEvent>

// Converts a list's layout rectangle into window coordinates by adding the origins of the panels
// that hold it. ListView1 sits in pnList and any other list in pnRect, both inside MListPanel, so
// every hit test and mouse offset in this file is made in this one space.
QRect TMainForm::ListWindowRect(const ListView& list) const
{
    const presentation::Layout& g = Geometry;
    if (&list == &ListView1)
        return g.ListView1.translated(g.pnList.topLeft() + g.MListPanel.topLeft());
    return g.MList.translated(g.pnRect.topLeft() + g.MListPanel.topLeft());
}

presentation::ScrollInfo TMainForm::ListScroll(const ListView& list) const
{
    // Press, release, the paging timer and the wheel all build their scroll state here from the
    // list's count, its top row and its visible rows.
    return presentation::ListScrollInfo(list.Count(), list.TopIndex, VisibleRows(list));
}

// Returns true only when the cached thumb rectangle really changed, so UpdateThumb repaints the
// list only then.
bool TMainForm::RefreshThumbRect(const ListView& list)
{
    const QRect r = ListWindowRect(list);
    const bool bar = presentation::HasScrollBar(list.Count(), VisibleRows(list));
    const QRect strip = presentation::GetBarRect(r.size(), bar, Geometry.SystemScrollBarWidth, ScrollBarWidth);
    QRect& thumb = &list == &ListView1 ? PlaylistsThumbRect : MListThumbRect;
    // With no bar the thumb becomes an empty rectangle, which clears the cached thumb once a list
    // fits its window.
    const QRect now = bar ? presentation::GetBarParts(strip, ListScroll(list), ScrollBarWidth, r.height()).thumb : QRect();
    if (now == thumb)
        return false;
    thumb = now;
    return true;
}

void TMainForm::UpdateThumb(ListView* list)
{
    if (list && RefreshThumbRect(*list) && UiReady)
        MListCustomDraw(list);
}

bool TMainForm::ScrollBarMousePress(QPoint p)
{
    // Refused while a page repeat or a thumb drag is still running, so a second press cannot start
    // another gesture over the first.
    if (!MListPanel.visible() || PageRepeatTimer.enabled() || ListDrag.active())
        return false;
    // ListView1 is tested first, and only while pnList is shown.
    for (ListView* list : {&ListView1, &MList}) {
        if (list == &ListView1 && !pnList.visible())
            continue;
        const QRect r = ListWindowRect(*list);
        // The press is made relative to the list's window rectangle, the same space as the strip
        // and its parts.
        const QPoint local = p - r.topLeft();
        const presentation::ScrollInfo si = ListScroll(*list);
        const QRect strip = presentation::GetBarRect(r.size(), presentation::HasScrollBar(list->Count(), si.page),
                                                     Geometry.SystemScrollBarWidth, ScrollBarWidth);
        const presentation::BarParts parts = presentation::GetBarParts(strip, si, ScrollBarWidth, r.height());
        const int hit = presentation::BarHitTest(strip, parts, local);
        if (hit == presentation::bhNone)
            continue;
        const bool wasEditing = InPlaceEditing;
        ListScrollStarts(list);
        // the commit may sort the list and scroll to its row: the press is measured afresh
        if (wasEditing && !InPlaceEditing)
            return ScrollBarMousePress(p);
        ShowControlsOnBar();
        // Keyboard focus only moves to the pressed list while the window is active.
        if (isActiveWindow()) {
            FocusedList = list;
            PlaylistsFocused = list == &ListView1;
        }
        // Move, release and the repeat timer act on this list, and release clears it again.
        ScrollBarList = list;
        if (hit == presentation::bhThumb) {
            ListDrag.Start(local, strip, parts, si);
        } else {
            // The paged area runs from the thumb to the strip's end on the pressed side. With a
            // strip spanning 0..199 and a thumb at 50..89, a press above pages over 0..49 and a
            // press below over 90..199.
            const QRect area = hit == presentation::bhAboveThumb
                                   ? QRect(QPoint(strip.left(), strip.top()), QPoint(strip.right(), parts.thumb.top() - 1))
                                   : QRect(QPoint(strip.left(), parts.thumb.bottom() + 1), QPoint(strip.right(), strip.bottom()));
            // Press returns the first delay; PageRepeatTimerTimer later switches to the shorter
            // kRepeatMs.
            PageRepeatTimer.setInterval(ListPaging.Press(hit, area));
            PageRepeatTimer.setEnabled(true);
        }
        return true;
    }
    return false;
}

void TMainForm::ScrollBarMouseMove(QPoint p)
{
    if (!ListDrag.active() || !ScrollBarList)
        return;
    ListView* list = ScrollBarList;
    const QPoint local = p - ListWindowRect(*list).topLeft();
    // The drag gives the new top row, the row to keep visible and the thumb's top. The thumb is
    // moved to follow the pointer directly instead of being recomputed from TopIndex.
    const presentation::ThumbDrag::Step step = ListDrag.Move(local, list->Count(), VisibleRows(*list));
    list->TopIndex = step.pos;
    ScrollIntoView(list, step.row);
    QRect& thumb = list == &ListView1 ? PlaylistsThumbRect : MListThumbRect;
    thumb.moveTop(step.thumbTop);
    ShowControlsOnBar();
    if (UiReady)
        MListCustomDraw(list);
}

bool TMainForm::ScrollBarMouseRelease(QPoint p)
{
    ListView* list = ScrollBarList;
    if (!list)
        return false;
    const QPoint local = p - ListWindowRect(*list).topLeft();
    if (ListDrag.active()) {
        // A drag ends at the position Release reports, applied as sbThumbPosition; a page press
        // scrolls once more only when ListPaging.Release says so.
        list->TopIndex = presentation::ApplyScrollCode(ListScroll(*list), presentation::sbThumbPosition, ListDrag.Release(local));
    } else if (ListPaging.Release(local)) {
        list->TopIndex = presentation::ApplyScrollCode(ListScroll(*list), ListPaging.scrollCode());
    }
    // In every case the timer stops and ScrollBarList is cleared, so ScrollBarMousePress accepts
    // the next press.
    PageRepeatTimer.setEnabled(false);
    ScrollBarList = nullptr;
    UpdateThumb(list);
    if (UiReady)
        MListCustomDraw(list);
    // a held page may have outlasted the controls: the release shows them and the thumb again
    ShowControlsOnBar();
    return true;
}

void TMainForm::ShowControlsOnBar()
{
    // Nothing happens while the window is inactive or pmTsForm is checked.
    if (!isActiveWindow() || pmTsForm.checked())
        return;
    // A pending hide interval goes back to cmIdle, which restarts the count before the controls
    // hide.
    if (Timer2.interval() == cmHideControls)
        Timer2.setInterval(cmIdle);
    if (ControlsShown)
        return;
    ControlsShown = true;
    if (pmFullScr.checked())
        ShowPointer(true);
    RedrawAll();
}

void TMainForm::PageRepeatTimerTimer()
{
    ListView* list = ScrollBarList;
    // The timer stops itself once no list is held or paging has ended.
    if (!list || !ListPaging.active()) {
        PageRepeatTimer.setEnabled(false);
        return;
    }
    // A timer tick carries no mouse position, so the cursor is read and mapped into the list's
    // space.
    const QPoint local = mapFromGlobal(QCursor::pos()) - ListWindowRect(*list).topLeft();
    if (ListPaging.TimerFired(local)) {
        list->TopIndex = presentation::ApplyScrollCode(ListScroll(*list), ListPaging.scrollCode());
        UpdateThumb(list);
        if (UiReady)
            MListCustomDraw(list);
    }
    // After the first, longer delay every repeat uses kRepeatMs.
    PageRepeatTimer.setInterval(presentation::BarPaging::kRepeatMs);
}

bool TMainForm::ListWheel(QPoint p, int steps)
{
    ListView* list = nullptr;
    // ListView1 wins when both rectangles could hold the point; MList is tried only otherwise.
    if (pnList.visible() && ListWindowRect(ListView1).contains(p))
        list = &ListView1;
    else if (MListPanel.visible() && ListWindowRect(MList).contains(p))
        list = &MList;
    if (!list)
        return false;
    ShowControlsOnBar();
    // In an inactive window the wheel scrolls at once, with no focusing turn first.
    if (FocusedList != list && isActiveWindow()) {
        FocusedList = list;  // the first turn only focuses the list
        return false;
    }
    // A turn away from the user gives positive steps and moves up. One step with three wheel lines
    // from top row 10 asks for row 7, which ApplyScrollCode turns into the new top.
    list->TopIndex = presentation::ApplyScrollCode(ListScroll(*list), presentation::sbThumbTrack,
                                                   list->TopIndex - steps * QApplication::wheelScrollLines());
    UpdateThumb(list);
    if (UiReady)
        MListCustomDraw(list);
    return true;
}

void TMainForm::wheelEvent(QWheelEvent* e)
{
    // the wheel watch acts on this turn already
    if (MouseHookMode >= 0) {
        e->accept();
        return;
    }
    // A whole step is 120 units, so 240 gives 2 steps while a partial delta such as 60 gives 0 and
    // scrolls nothing.
    const int steps = e->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (steps) {
        ListScrollStarts(ListAt(e->position().toPoint()));
        ListWheel(e->position().toPoint(), steps);
    }
    e->accept();
}

// At close the strips let go of the lists: no paging repeats and no drag is left to reach a list
// that is going.
void TMainForm::DetachScrollBars()
{
    Step("DetachScrollBars");
    PageRepeatTimer.setEnabled(false);
    ListPaging = {};
    ListDrag = {};
    ScrollBarList = FocusedList = nullptr;
    MListThumbRect = PlaylistsThumbRect = QRect();
}
