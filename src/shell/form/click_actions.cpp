// A left click on the window's free surface runs the click or double-click action; a drag over it is
// a gesture. The tray has its own shorter action list.
#include "controls/gesture.h"
#include "shell/form/main_form.h"

#include "engine/transport_math.h"
#include "settings/form/options_form.h"

namespace {

// ClickAction: the lists cmbClick and cmbDblClick.
enum ClickActions : int {
    // The values are the item indices of the lists, so their order must follow the lists' item
    // order.
    caPlayPause, caStop, caNext, caPrev, caMini, caMinimalist, caMaximise, caAllInOne, caVision, caExit
};
// TrayClickAction: the lists cmbTrayClk and cmbTrayDblClk.
enum TrayClickActions : int { taPlayPause, taStop, taNext, taPrev, taShowHide, taExit };

}  // namespace

void TMainForm::RunClickAction(int action)
{
    // An index outside the enum does nothing.
    switch (action) {
    case caPlayPause: pmPlayClick(nullptr); break;
    case caStop: pmStopClick(nullptr); break;
    case caNext: pmNextClick(nullptr); break;
    case caPrev: pmPrevClick(nullptr); break;
    // Which of the two mini commands is clicked depends on whether pmMinimalist's variant is
    // chosen.
    case caMini: (VariantChosen(pmMinimalist) ? pmMini : pmMini_).click(); break;
    case caMinimalist: pmMinimalistClick(&pmMinimalist); break;
    case caMaximise: pmFullScrClick(&pmMaximize); break;
    case caAllInOne: pmAllInOneClick(&pmAllInOne); break;
    case caVision: pmVisionClick(&pmVision); break;
    case caExit: pmPowerClick(nullptr); break;
    default: break;
    }
}

void TMainForm::RunTrayClickAction(int action)
{
    switch (action) {
    case taPlayPause: pmPlayClick(nullptr); break;
    case taStop: pmStopClick(nullptr); break;
    case taNext: pmNextClick(nullptr); break;
    case taPrev: pmPrevClick(nullptr); break;
    case taShowHide: ShowHideMainWindow(); break;
    case taExit: pmPowerClick(nullptr); break;
    default: break;
    }
}

void TMainForm::RunGestureAction(bool vertical, bool upOrLeft, int action, int n, int delta)
{
    const auto kind = controls::GestureKindOf(vertical, action);
    // Nothing runs when the action has no kind for this axis, or when Form1 does not exist.
    if (!kind || !Form1)
        return;
    // the seek step counts N times for this action only, whatever path it leaves by
    struct SeekStepScope {
        int& step;
        int saved;
        ~SeekStepScope() { step = saved; }
    } scope{Options.seekStep, Options.seekStep};
    Options.seekStep = scope.saved * n;
    switch (*kind) {
    // With no stream open, the next gesture starts playback instead.
    case controls::gkNext:
        if (StreamOpen)
            pmNextClick(nullptr);
        else
            pmPlayClick(nullptr);
        break;
    case controls::gkPrev: pmPrevClick(nullptr); break;
    case controls::gkForward: pmForward_Click(nullptr); break;
    case controls::gkRewind: pmRewind_Click(nullptr); break;
    case controls::gkPageOrFullScreen:
        // Up or left changes the page only while VisPanelShown holds; down or right goes full
        // screen only with the list panel hidden and pmMini_ unchecked.
        if (upOrLeft) {
            if (VisPanelShown())
                pmChangeClick(nullptr);
        } else if (!MListPanel.visible() && !pmMini_.checked()) {
            pmFullScrClick(&pmFullScr);
        }
        break;
    case controls::gkVolumeUp:
    case controls::gkVolumeDown:
        for (int i = 0; i <= n; ++i)
            ChangeVolume(*kind == controls::gkVolumeUp ? engine::vkUp : engine::vkDown);
        break;
    case controls::gkLrcTune:
        if (pmLrc.checked() && LyricsLoaded) {
            LyricOffset += delta / 2;  // C++ division truncates toward zero, as the design's div
            RedrawAll();
        }
        break;
    case controls::gkExit: pmPowerClick(nullptr); break;
    }
}

bool TMainForm::ListPressAt(QPoint p) const
{
    // True when the point lies in the rectangle of MList inside a visible MListPanel, or of
    // ListView1 inside a visible pnList.
    return (MListPanel.visible() && MList.visible() && ListWindowRect(MList).contains(p))
           || (pnList.visible() && ListWindowRect(ListView1).contains(p));
}

void TMainForm::lbMoveMouseUp(Label*, int button, int x, int y)
{
    // Other buttons return before the press state below is reset.
    if (button != Qt::LeftButton)
        return;
    {
        const settings::Options& o = Options;
        controls::ReleaseInput in;
        in.clickValid = ClickValid;
        in.userPicked = UserPicked;
        in.gesturesOn = o.gestures;
        in.listPanelVisible = MListPanel.visible();
        in.gesturesIncludeList = o.gesturesOverList;
        in.allInOne = pmAllInOne.checked();
        in.pressX = PressX;
        in.pressY = PressY;
        in.x = x;
        in.y = y;
        in.workArea = WorkArea().size();
        // ClassifyRelease decides from the press and release points and the flags gathered above
        // whether this release is a click, a gesture or neither.
        const controls::ReleaseDecision d = controls::ClassifyRelease(in);
        if (d.kind == controls::ReleaseKind::Click) {
            // When a double-click action is on, or no single-click action is, the first release
            // arms the command timer, and a second release within the wait runs the double-click
            // action. With a single-click action alone, it runs at once.
            if (!o.clickOn || o.doubleClickOn) {
                if (ClickTicks != 0) {
                    ClickTicks = 0;
                    Timer2.setInterval(cmIdle);
                    if (o.doubleClickOn)
                        RunClickAction(o.doubleClickAction);
                } else {
                    ClickTicks = 1;
                    Timer2.setInterval(cmWindowClick);
                }
            } else {
                RunClickAction(o.clickAction);
            }
        } else if (d.kind == controls::ReleaseKind::Gesture) {
            // A gesture runs only when its direction is switched on in the options.
            if (o.gestureOn(d.vertical, d.upOrLeft))
                RunGestureAction(d.vertical, d.upOrLeft, o.gestureAction(d.vertical, d.upOrLeft), d.n, d.delta);
        }
    }
    // Reached on every left release, whatever it was classified as, so the next press starts from
    // a clear state.
    SetPopupOpen(false);
    PressX = -1;
    UserPicked = false;
    DragAxis = 0;
}

