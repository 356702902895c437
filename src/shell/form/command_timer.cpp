// Timer2, the command timer: its interval names the command of the next tick (CommandTimerMode).
// The click commands wait out the double-click time before they act.
#include "shell/form/main_form.h"
#include "shell/form/tick_guard.h"

#include "engine/audio/audio.h"
#include "engine/transport_math.h"
#include "settings/form/options_form.h"

#include <QApplication>

void TMainForm::BindTimers()
{
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.OnTimer = [this] { Timer2Timer(); };
    Timer3.OnTimer = [this] { Timer3Timer(); };
    TimerFFT.OnTimer = [this] { TimerFFTTimer(); };
}

void TMainForm::Timer2Timer()
{
    shell::TickGuard guard(Timer2);
    // true once the double-click time has passed: the pending single click may act
    auto clickWaitOver = [this] {
        if (engine::ClickWaitOver(ClickTicks, unsigned(QApplication::doubleClickInterval()))) {
            ClickTicks = 0;
            Timer2.setInterval(cmIdle);
            return true;
        }
        ++ClickTicks;
        return false;
    };
    switch (Timer2.interval()) {
    case cmAfterActivation:
        Timer2.setInterval(cmIdle);
        if (pmToDesktop.visible() && pmToDesktop.checked() && pmToDesktop.Tag == 0)
            pmToDesktopClick(nullptr);
        RefreshMediaLibrary(library::RefreshSender::Activation);
        break;
    case cmTrayClick:
    case cmWindowClick:
        clickWaitOver();
        break;
    case cmRename:
        if (!ListBusy && !GroupingBusy)
            clickWaitOver();
        break;
    case cmProgressClick:
        if (clickWaitOver()) {
            if (ClickValid && StreamOpen && Gauge1.visible()
                && audio::ChannelIsActive(SourceStream) != audio::ACTIVE_STOPPED)
                SeekTo(engine::ProgressClickTarget(PressX, lbProgress.Width(), TrackLength()));
            PressX = -1;
        }
        break;
    case cmListRepaint:
        Timer2.setInterval(cmIdle);
        RedrawAll();
        break;
    case cmIdle:
        // the auto action first; the time signal only on a tick where it took none
        if (!AutoExecuteTick() && pmRadio.checked() && StreamOpen)
            TimeSignalStep();
        break;
    case cmHideControls:
        Timer2.setInterval(cmIdle);
        ControlsShown = false;
        if (pmFullScr.checked())
            ShowPointer(false);
        RedrawAll();
        break;
    default:
        break;
    }
}

void TMainForm::lbProgressMouseUp(int button, int x, int)
{
    if (button != 1 || !Gauge1.visible())
        return;
    DragAxis = 0;
    const bool dblAction = Form1 && Form1->cbDblClick.checked();
    if (!dblAction) {
        PressX = -1;
        if (ClickValid && StreamOpen && audio::ChannelIsActive(SourceStream) != audio::ACTIVE_STOPPED)
            SeekTo(engine::ProgressClickTarget(x, lbProgress.Width(), TrackLength()));
    } else if (ClickTicks != 0) {
        PressX = -1;
        ClickTicks = 0;
        Timer2.setInterval(cmIdle);
    } else {
        ClickTicks = 1;
        PressX = x;
        Timer2.setInterval(cmProgressClick);
    }
}
