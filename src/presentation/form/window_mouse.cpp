// The mouse on the painted window: no label is a widget, so the window takes every press and release,
// finds the label under the press and runs that label's handler with coordinates inside it. As with
// the window framework's mouse capture, the label of the press also receives the release, wherever it
// happens.
#include "shell/form/main_form.h"

#include <QMouseEvent>

void TMainForm::mousePressEvent(QMouseEvent* event)
{
    // a list's scroll-bar strip keeps its press from the list and the labels
    if (event->button() == Qt::LeftButton && ScrollBarMousePress(event->position().toPoint()))
        return;
    WindowMousePress(int(event->button()), event->position().toPoint(),
                     event->modifiers().testFlag(Qt::AltModifier));
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ScrollBarMouseRelease(event->position().toPoint()))
        return;
    WindowMouseRelease(int(event->button()), event->position().toPoint(), event->buttons() != Qt::NoButton);
}

void TMainForm::mouseMoveEvent(QMouseEvent* event)
{
    ScrollBarMouseMove(event->position().toPoint());
    WindowMouseMove(event->buttons() & (Qt::LeftButton | Qt::RightButton));
}

Label* TMainForm::MouseLabelAt(QPoint p)
{
    // the bottom buttons lie above the progress strip's row, and both above the window
    for (Label* l : {&l_prev, &l_play, &l_next, &l_stop, &lbProgress})
        if (l->visible() && l->Bounds.contains(p))
            return l;
    return nullptr;
}

void TMainForm::WindowMousePress(int button, QPoint p, bool /*alt*/)
{
    // the main menu offers "Delete" once after a right press on a list
    if (button == Qt::RightButton && ListPressAt(p))
        ListRightClicked = true;
    if (!MouseCapture)
        MouseCapture = MouseLabelAt(p);
    Label* target = MouseCapture;
    const QPoint local = target ? p - target->Bounds.topLeft() : p;
    lbMoveMouseDown(target, button, local.x(), local.y());
}

void TMainForm::WindowMouseRelease(int button, QPoint p, bool buttonsStillDown)
{
    Label* target = MouseCapture;
    if (!buttonsStillDown)
        MouseCapture = nullptr;
    if (button == Qt::RightButton) {
        // the label's own menu, else the window's, as a control without one shows its parent's
        PopupAt(target && target->PopupMenu ? *target->PopupMenu : PopupMenu1, mapToGlobal(p));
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
}

void TMainForm::WindowMouseMove(bool leftOrRightDown)
{
    if (!leftOrRightDown)
        ClickValid = AppActive;
}

void TMainForm::lbMoveMouseDown(Label*, int button, int x, int y)
{
    if (InPlaceEditing)
        ClickValid = false;  // the press ends the rename (closing it belongs to the rename module)
    if (button != Qt::LeftButton)
        return;
    PressX = x;
    PressY = y;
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
