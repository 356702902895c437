// The pointer over the painted window: the on-window controls (progress thumb, transport glyphs,
// scroll-bar thumbs) show while it moves there, the progress strip's hover look, and the hints of
// the painted labels as tool tips.
#include "shell/form/main_form.h"

#include <QCursor>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {
// Command timer codes (its interval names its next command): idle, and hide the controls.
constexpr int kTimer2Idle = 1000;
constexpr int kTimer2HideControls = 3000;
}  // namespace

void TMainForm::WatchPointer(QPoint local, bool active)
{
    const bool inside = rect().contains(local);
    if (LayeredMode && active && !pmTsForm.checked() && inside && local != LastCursor) {
        LastCursor = local;
        if (!ControlsShown) {
            ControlsShown = true;
            ShowPointer(true);
            RedrawAll();
        }
        if (Timer2.interval() == kTimer2HideControls)
            Timer2.setInterval(kTimer2Idle);
    } else if (ControlsShown && Timer2.interval() == kTimer2Idle) {
        Timer2.setInterval(kTimer2HideControls);
    }
    const bool hover = Gauge1.visible() && active && lbProgress.Bounds.contains(local);
    if (hover != ProgressHover) {
        ProgressHover = hover;
        RefreshProgressHint();
        RedrawAll();
    }
    // a row's hint ends once the pointer has left the lists, also out of the window: back on the
    // same row it shows again
    if (MListPanel.visible() && (HintedTrackRow >= 0 || HintedPlaylistRow >= 0)
        && !MListPanel.Bounds.contains(PointerAt)) {
        HintedTrackRow = HintedPlaylistRow = -1;
        ShowListHint({});
    }
}

void TMainForm::ShowHintAtCursor()
{
    const QPoint at = QCursor::pos();
    if (!rect().contains(mapFromGlobal(at)))
        return;
    if (lbMove.ShowHint)
        QToolTip::showText(at, lbMove.Hint, this);
    else if (ProgressHover && !lbProgress.Hint.isEmpty())
        QToolTip::showText(at, lbProgress.Hint, this);
}

bool TMainForm::event(QEvent* e)
{
    // no label is a widget: the window answers the tool-tip request for the label under the pointer
    if (e->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(e)->pos();
        const QString text = lbMove.ShowHint                                               ? lbMove.Hint
                             : Gauge1.visible() && lbProgress.Bounds.contains(at) ? lbProgress.Hint
                                                                                          : ListHintText;
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text, this);
        return true;
    }
    if (e->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(e);
        MListKeyUp(key->isAutoRepeat());
        FormKeyUp(key->key());
    }
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        PointerAt = e->type() == QEvent::Enter ? static_cast<QEnterEvent*>(e)->position().toPoint() : QPoint(-1, -1);
        WakeTimerFFT();
    }
    if (e->type() == QEvent::UpdateRequest)
        DetachBackBufferFromStore();  // Qt repaints parts of the store, clearing them first
    return QWidget::event(e);
}
