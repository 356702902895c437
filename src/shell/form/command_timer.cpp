// Timer2, the command timer: its interval names the command of the next tick; 1000 is the idle tick.
// The click commands wait out the double-click time before they act.
#include "shell/form/main_form.h"
#include "shell/form/tick_guard.h"

#include "engine/audio/audio.h"
#include "engine/transport_math.h"
#include "settings/form/options_form.h"

#include <QApplication>


void TMainForm::Timer2Timer()
{
    shell::TickGuard guard(Timer2);
    // true once the double-click time has passed: the pending single click may act
    auto clickWaitOver = [this] {
        if (engine::ClickWaitOver(ClickTicks, unsigned(QApplication::doubleClickInterval()))) {
            ClickTicks = 0;
            Timer2.setInterval(1000);
            return true;
        }
        ++ClickTicks;
        return false;
    };
    switch (Timer2.interval()) {
    case 31:
        Timer2.setInterval(1000);
        break;
    case 99:
    case 101:
        clickWaitOver();  // the tray and window click actions come with the click-action module
        break;
    case 100:
        if (!ListBusy && !GroupingBusy)
            clickWaitOver();  // the rename editor comes with the rename module
        break;
    case 102:
        if (clickWaitOver()) {
            if (ClickValid && StreamOpen && Gauge1.visible()
                && audio::ChannelIsActive(SourceStream) != audio::ACTIVE_STOPPED)
                SeekTo(engine::ProgressClickTarget(PressX, lbProgress.Width(), Gauge1.Tag));
            PressX = -1;
        }
        break;
    case 500:
        Timer2.setInterval(1000);
        RedrawAll();
        break;
    case 3000:
        Timer2.setInterval(1000);
        ControlsShown = false;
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
            SeekTo(engine::ProgressClickTarget(x, lbProgress.Width(), Gauge1.Tag));
    } else if (ClickTicks != 0) {
        PressX = -1;
        ClickTicks = 0;
        Timer2.setInterval(1000);  // the double-click action comes with the click-action module
    } else {
        ClickTicks = 1;
        PressX = x;
        Timer2.setInterval(102);
    }
}
