// The mouse on the painted window: no label is a widget, so the window takes every press and release,
// finds the label under the press and runs that label's handler with coordinates inside it. As with
// the window framework's mouse capture, the label of the press also receives the release, wherever it
// happens.
#include "shell/form/main_form.h"

#include "controls/gesture.h"
#include "settings/form/options_form.h"

#include <QMouseEvent>

#include <algorithm>

namespace {

// The corner grip's pointer says which ways the window sizes: the plain strip and desktop lyrics change
// their width only.
Qt::CursorShape PointerShapeAt(const TMainForm& m, QPoint p)
{
    if (m.lbResiz8.visible() && m.lbResiz8.Bounds.contains(p))
        return m.pmMini.checked() || m.pmDesktopLrc.checked() ? Qt::SizeHorCursor : Qt::SizeFDiagCursor;
    return Qt::ArrowCursor;
}

}  // namespace

void TMainForm::mousePressEvent(QMouseEvent* event)
{
    // a list's scroll-bar strip keeps its press from the list and the labels
    if (event->button() == Qt::LeftButton && ScrollBarMousePress(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton && SizeDragPress(event->position().toPoint()))
        return;
    if (ListMouseDown(event->button(), event->position().toPoint(), event->modifiers()))
        return;
    WindowMousePress(int(event->button()), event->position().toPoint(),
                     event->modifiers().testFlag(Qt::AltModifier));
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (SizeDrag.sender) {
        FinishSizeDrag(event->globalPosition().toPoint());
        return;
    }
    // the release that ends the window's own move belongs to the move, not to the label under it
    if (WindowDrag.active) {
        FinishWindowDrag();
        if (event->buttons() == Qt::NoButton)
            MouseCapture = nullptr;
        return;
    }
    if (event->button() == Qt::LeftButton && ScrollBarMouseRelease(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton && ListMouseUp(event->position().toPoint()))
        return;
    WindowMouseRelease(int(event->button()), event->position().toPoint(), event->buttons() != Qt::NoButton,
                       event->globalPosition().toPoint());
}

void TMainForm::mouseMoveEvent(QMouseEvent* event)
{
    PointerAt = event->position().toPoint();
    WakeTimerFFT();
    if (SizeDrag.sender) {
        SizeDragMove(event->globalPosition().toPoint());
        return;
    }
    if (WindowDrag.active) {
        WindowDragMove(event->globalPosition().toPoint());
        return;
    }
    // a pointer hidden in full screen stays hidden
    if (event->buttons() == Qt::NoButton && cursor().shape() != Qt::BlankCursor) {
        const Qt::CursorShape shape = PointerShapeAt(*this, event->position().toPoint());
        if (shape != Qt::ArrowCursor)
            setCursor(shape);
        else if (testAttribute(Qt::WA_SetCursor))
            unsetCursor();
    }
    ScrollBarMouseMove(event->position().toPoint());
    ListMouseMove(event->position().toPoint(), event->buttons());
    WindowMouseMove(event->position().toPoint(), event->buttons(), event->modifiers().testFlag(Qt::AltModifier));
}

Label* TMainForm::MouseLabelAt(QPoint p)
{
    // the bottom buttons lie above the progress strip's row, and both above the window
    for (Label* l : {&l_prev, &l_play, &l_next, &l_stop, &lbProgress})
        if (l->visible() && l->Bounds.contains(p))
            return l;
    for (Label* l : SidebarLabels())
        if (l->visible() && l->Bounds.contains(p))
            return l;
    return nullptr;
}

void TMainForm::WindowMousePress(int button, QPoint p, bool alt)
{
    // the main menu offers "Delete" once after a right press on a list
    if (button == Qt::RightButton && ListPressAt(p))
        ListRightClicked = true;
    if (!MouseCapture)
        MouseCapture = MouseLabelAt(p);
    Label* target = MouseCapture;
    const QPoint local = target ? p - target->Bounds.topLeft() : p;
    if (IsSidebarLabel(target))
        r_nextMouseDown(target, button, local.x(), local.y());
    else
        lbMoveMouseDown(target, button, local.x(), local.y());
    if (button == Qt::LeftButton)
        DragAxis = LyricDragAxis(alt);
}

void TMainForm::WindowMouseRelease(int button, QPoint p, bool buttonsStillDown, std::optional<QPoint> global)
{
    Label* target = MouseCapture;
    if (!buttonsStillDown)
        MouseCapture = nullptr;
    if (button == Qt::RightButton) {
        // the lists keep their menu; elsewhere the label's own, the surface's outside any label
        controls::PopupMenu* menu = target ? target->PopupMenu : ListPressAt(p) ? &PopupMenu1 : lbMove.PopupMenu;
        // an open rename keeps the surface's menu away: its commands would act on the row being
        // edited (a press on a list has committed the edit by now)
        if (InPlaceEditing && menu == &PopupMenu1)
            menu = nullptr;
        if (menu)
            PopupAt(*menu, global ? *global : mapToGlobal(p));
        return;
    }
    if (!target) {
        if (!ListPressAt(QPoint(PressX, PressY)))
            lbMoveMouseUp(nullptr, button, p.x(), p.y());
        return;
    }
    const QPoint local = p - target->Bounds.topLeft();
    if (target == &lbProgress)
        lbProgressMouseUp(button, local.x(), local.y());
    else if (target == &l_prev)
        l_prevMouseUp(button);
    else if (target == &l_play)
        l_playMouseUp(button);
    else if (target == &l_next)
        l_nextMouseUp(button);
    else if (target == &l_stop)
        l_stopMouseUp(button);
    else
        SidebarMouseUp(target, button);
}

void TMainForm::WindowMouseMove(QPoint p, int buttons, bool alt)
{
    if (!(buttons & (Qt::LeftButton | Qt::RightButton)))
        ClickValid = AppActive;
    // the press and the moves are measured in the pressed label's own coordinates
    const QPoint local = MouseCapture ? p - MouseCapture->Bounds.topLeft() : p;
    lbMoveMouseMove(local, buttons & Qt::LeftButton, alt);
}

bool TMainForm::IsSidebarLabel(const Label* l)
{
    const auto labels = SidebarLabels();
    return l && std::find(labels.begin(), labels.end(), l) != labels.end();
}

int TMainForm::LyricDragAxis(bool alt) const
{
    if (alt || !Options.gestures || !pmLrc.checked() || LyricLines.isEmpty() || !pmLrcPanel.checked())
        return 0;
    auto seeks = [this](bool vertical) {
        const auto kind = controls::GestureKindOf(true, Options.gestureAction(vertical, false));
        return Options.gestureOn(vertical, false) && (kind == controls::gkForward || kind == controls::gkRewind);
    };
    if (seeks(true))
        return 1;
    return seeks(false) ? 2 : 0;
}

void TMainForm::lbMoveMouseDown(Label*, int button, int x, int y)
{
    if (InPlaceEditing)
        ClickValid = false;  // the press ends the rename (closing it belongs to the rename module)
    if (button != Qt::LeftButton)
        return;
    if (PopupOpen()) {
        ClickValid = false;
        SetPopupOpen(false);
    }
    PressX = x;
    PressY = y;
    DragAxis = 0;
}

// The bottom buttons act on the release of the left button that went down on them.
void TMainForm::l_prevMouseUp(int button)
{
    if (button != Qt::LeftButton)
        return;
    pmPrevClick(nullptr);
    PressX = -1;
}

void TMainForm::l_playMouseUp(int button)
{
    if (button != Qt::LeftButton)
        return;
    pmPlayClick(nullptr);
    PressX = -1;
}

void TMainForm::l_nextMouseUp(int button)
{
    if (button != Qt::LeftButton)
        return;
    pmNextClick(nullptr);  // no resume while paused here, unlike the sidebar's next
    PressX = -1;
}

void TMainForm::l_stopMouseUp(int button)
{
    if (button != Qt::LeftButton)
        return;
    pmStopClick(&pmStop);
    PressX = -1;
}
