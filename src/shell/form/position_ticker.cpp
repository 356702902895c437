// Timer1, every 100 ms: the position of the playing track, the progress thumb and its hint, the A-B
// loop, and the hand-over to the next track at the end.
#include "shell/form/main_form.h"
#include "shell/form/tick_guard.h"

#include "engine/audio/audio.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "shell/test_trace.h"

#include <cmath>


void TMainForm::Timer1Timer()
{
    if (!StreamOpen || !Gauge1.visible() || !VisBox.enabled() || IsPaused())
        return;
    shell::TickGuard guard(Timer1);
    SecondTick = SecondTick >= 9 ? 0 : SecondTick + 1;
    const double secs = audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetPosition(SourceStream, audio::POS_BYTE));
    const int p = (secs > 0 ? int(std::trunc(secs * 10)) : 0) - CueTrackStart;
    const bool shown = isVisible();
    if (shown && LyricLine < 0)
        lbTitle.setCaption(CurrentTitle);

    const int loopTarget = library::ABLoopSeekTarget(*this, p);
    if (loopTarget >= 0) {
        SeekTo(loopTarget);
    } else if (audio::ChannelIsActive(SourceStream) != audio::ACTIVE_STOPPED && p <= TrackLength()) {
        if (SecondTick == 0 && p != Position && shown) {
            Position = p;
            Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), p, TrackLength()), Gauge1.Top(),
                             Gauge1.Width(), Gauge1.Height());
            RefreshProgressHint();
        }
    } else if (!ListBusy && !GroupingBusy && !InPlaceEditing) {
        shell::TestTrace(QStringLiteral("End %1/%2").arg(p).arg(TrackLength()));
        StreamOpen = false;
        StopStream();
        AdvanceAfterTrack();
    }
}

void TMainForm::RefreshProgressHint()
{
    if (MListPanel.visible() || pmMini.checked())
        lbProgress.Hint = library::FormatTime(Position);
    else
        lbProgress.Hint = library::FormatTime(Position) + u'/' + library::FormatTime(TrackLength());
}
