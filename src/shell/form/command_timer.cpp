// Timer2, the command timer: its interval names the command of the next tick (CommandTimerMode).
// The click commands wait out the double-click time before they act.
#include "shell/form/main_form.h"
#include "shell/form/tick_guard.h"

#include "engine/audio/audio.h"
#include "engine/transport_math.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QApplication>

#include <cstdlib>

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
    // The interval is the command, so every command needs an interval value of its own. Changing
    // the interval both retimes the next tick and changes what that tick does.
    switch (Timer2.interval()) {
    case cmAfterActivation:
        // Switched to idle first, so this command runs on one tick only.
        Timer2.setInterval(cmIdle);
        if (pmToDesktop.visible() && pmToDesktop.checked() && !PinsWhenShown())
            pmToDesktopClick(nullptr);
        RefreshMediaLibrary(library::RefreshSender::Activation);
        break;
    case cmTrayClick:
        if (clickWaitOver()) {
            // TrayPressed is cleared only when the wait ends, whether or not a tray action is on.
            TrayPressed = false;
            if (Options.trayClickOn)
                RunTrayClickAction(Options.trayClickAction);
        }
        break;
    case cmWindowClick:
        if (clickWaitOver() && Options.clickOn)
            RunClickAction(Options.clickAction);
        break;
    case cmRename:
        // While the list or grouping is busy, the wait check is not called, so the click ticks
        // stop counting. The editor opens only after the busy state ends and the wait runs out.
        if (!ListBusy && !GroupingBusy && clickWaitOver())
            OpenInPlaceEditor();
        break;
    case cmProgressClick:
        if (clickWaitOver()) {
            // Seeks to the press point that the release stored in PressX when it armed this
            // command; PressX is cleared afterwards whether it seeked or not.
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
        WakeTimerFFTIfNeeded();
        WakePositionTickerIfNeeded();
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
        shell::TestTrace(QStringLiteral("Controls hidden"));
        break;
    default:
        break;
    }
}

void TMainForm::lbProgressMouseUp(int button, int x, int y)
{
    // Qt's left button has the value 1; other buttons are ignored.
    if (button != 1)
        return;
    // without a length the strip is free surface; a drag over it is a gesture
    const bool moved = PressX >= 0 && (std::abs(x - PressX) > 2 || std::abs(y - PressY) > 2);
    // A move of more than 2 pixels on either axis from a recorded press counts as a drag. Without
    // a visible gauge, or for a drag that gestures may take in the current list state, the release
    // is handled as one on free surface.
    if (!Gauge1.visible()
        || (Options.gestures && moved && (!MListPanel.visible() || Options.gesturesOverList || pmAllInOne.checked()))) {
        lbMoveMouseUp(&lbProgress, button, x, y);
        return;
    }
    DragAxis = 0;
    const bool dblAction = Options.doubleClickOn;
    // Without a double-click action, the click seeks at once. Otherwise the first release stores x
    // and arms cmProgressClick, and a second one before the wait ends runs the double-click action
    // instead of seeking.
    if (!dblAction) {
        PressX = -1;
        if (ClickValid && StreamOpen && audio::ChannelIsActive(SourceStream) != audio::ACTIVE_STOPPED)
            SeekTo(engine::ProgressClickTarget(x, lbProgress.Width(), TrackLength()));
    } else if (ClickTicks != 0) {
        PressX = -1;
        ClickTicks = 0;
        Timer2.setInterval(cmIdle);
        RunClickAction(Options.doubleClickAction);
    } else {
        ClickTicks = 1;
        PressX = x;
        Timer2.setInterval(cmProgressClick);
    }
}
