// Timer1, every 100 ms: the position of the playing track, the lyric line in the title, the progress
// thumb and its hints, the A-B loop, and the hand-over to the next track at the end.
#include "shell/form/main_form.h"
#include "shell/form/tick_guard.h"

#include "engine/audio/audio.h"
#include "engine/stream_open.h"
#include "engine/transport_math.h"
#include "platform/address.h"
#include "library/play_order.h"
#include "library/track_rows.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

#include <QFontMetricsF>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// Before the first lyric line starts: after this many tenths the track title gives way to a mark.
constexpr int kLyricWaitTenths = 29;
// Timer1 rests only through this many quiet ticks or more, and never this near the track's end,
// whose hand-over must come on time however far the length was estimated.
constexpr int kMinQuietTicks = 2;
constexpr int kEndMarginTenths = 30;
constexpr int kTicksPerSecond = 10;
const QString kLyricWaitMark = QStringLiteral("...");
}  // namespace

void TMainForm::Timer1Timer()
{
    // a state the 33 ms tick draws or watches may have changed without an event of the window
    WakeTimerFFTIfNeeded();
    if (!PositionFollowed()) {
        // nothing to follow until a stream plays again: no wakeups meanwhile
        Timer1.setLive(false);
        return;
    }
    shell::TickGuard guard(Timer1);
    SecondTick = SecondTick >= 9 ? 0 : SecondTick + 1;
    // a minimised window still counts as visible to Qt, but its minimise stopped the plug-in
    if (AudioStreamOpen && !VisRunning && VisMode >= presentation::vmFirstPlugin && VisPanel.visible() && isVisible()
        && !isMinimized())
        RestartVisualisation();
    const int p = HeardPosition();
    if (LengthGuessed)
        FollowGuessedLength(p);
    if (CueEndUnits >= 0)
        FollowCueTrackEnd();
    const bool shown = isVisible();
    if (shown)
        FollowLyricLine(p);

    const int loopTarget = ABLoopSeekTarget(p);
    if (loopTarget >= 0) {
        shell::TestTrace(QStringLiteral("Loop %1").arg(p));
        SeekTo(loopTarget);
    } else if (audio::ChannelIsActive(SourceStream) != audio::ACTIVE_STOPPED && p <= TrackLength()) {
        if (SecondTick == 0 && p != Position && shown) {
            Position = p;
            Gauge1.setBounds(library::MarkerLeft(lbProgress.Left(), lbProgress.Width(), p, TrackLength()), Gauge1.Top(),
                             Gauge1.Width(), Gauge1.Height());
            if (ProgressHover || lbProgress.Hint != lbNext.Hint)
                RefreshProgressHint();
            RefreshTitleHint();
            if (lbMove.ShowHint || ProgressHover)
                ShowHintAtCursor();
        }
        RestPositionTicker(QuietPositionTicks(p));
    } else if (!ListBusy && !GroupingBusy && !InPlaceEditing) {
        shell::TestTrace(QStringLiteral("End %1/%2").arg(p).arg(TrackLength()));
        StreamOpen = false;
        HoldChannelForFollower();
        StopStream();
        AdvanceAfterTrack();
        ReleaseHeldChannel();
    }
}

int TMainForm::HeardPosition() const
{
    return TrackPositionAt(
        audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetPosition(SourceStream, audio::POS_BYTE)));
}

int TMainForm::TrackPositionAt(double fileSeconds) const
{
    const double start = double(CueStartUnits) / platform::kCueUnitsPerSecond;
    return int(std::floor((std::max(fileSeconds, 0.0) - start) * 10 + 1e-6));
}

double TMainForm::TrackSeconds(int tenths) const
{
    return tenths / 10.0 + double(CueStartUnits) / platform::kCueUnitsPerSecond;
}

void TMainForm::FollowGuessedLength(int position)
{
    if (audio::ChannelLengthExact(SourceStream)) {
        LengthGuessed = false;
        SetTrackLength(engine::LengthTenths(
            audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetLength(SourceStream, audio::POS_BYTE))));
        shell::TestTrace(QStringLiteral("Length %1").arg(TrackLength()));
        UpdateNowPlayingInfo();  // the row shows the length too
        RedrawAll();
    } else if (position > TrackLength()) {
        SetTrackLength(position);  // the guess was short: the track plays on to its last sample
    }
}

int TMainForm::QuietPositionTicks(int position) const
{
    // a lyric line, the A-B loop, a plug-in to restart or the track's end may come on any tick
    if (!Timer1.live() || (pmLrc.checked() && !LyricLines.isEmpty()) || ABLoopSet()
        || VisMode >= presentation::vmFirstPlugin || TrackLength() - position < kEndMarginTenths)
        return 0;
    // A length estimated too long must not delay the hand-over: the stream cannot end before what it
    // holds decoded ahead has been heard, so the rest never outlasts that.
    const audio::DWORD ahead = audio::ChannelGetData(SourceStream, nullptr, audio::DATA_AVAILABLE);
    const int aheadTicks = ahead == audio::DWORD(-1) ? 0 : int(audio::ChannelBytes2Seconds(SourceStream, ahead) * kTicksPerSecond);
    return std::min(kTicksPerSecond - 1 - SecondTick, aheadTicks);
}

void TMainForm::RestPositionTicker(int ticks)
{
    if (ticks < kMinQuietTicks)
        return;
    if (!PositionWake) {
        PositionWake = new QTimer(this);
        PositionWake->setSingleShot(true);
        PositionWake->setTimerType(Qt::PreciseTimer);
        connect(PositionWake, &QTimer::timeout, this, [this] { Timer1.setLive(true); });
    }
    // the tick after the wake is the one that shows the next second, as if none had rested
    SecondTick += ticks;
    Timer1.setLive(false);
    PositionWake->start(ticks * Timer1.interval());
}

bool TMainForm::PositionFollowed() const
{
    return StreamOpen && Gauge1.visible() && VisBox.enabled() && !IsPaused();
}

void TMainForm::WakePositionTicker()
{
    if (PositionWake)
        PositionWake->stop();
    // the window's timers tick once the engine runs; Timer2 never rests
    if (Timer2.live())
        Timer1.setLive(true);
}

void TMainForm::WakePositionTickerIfNeeded()
{
    if (!Timer1.live() && !(PositionWake && PositionWake->isActive()) && PositionFollowed())
        WakePositionTicker();
}

void TMainForm::FollowLyricLine(int p)
{
    if (!pmLrc.checked() || LyricLines.isEmpty()) {
        lbTitle.setCaption(CurrentTitle);
        return;
    }
    if (DragAxis != 0)
        return;
    const int line = engine::CurrentLyricLine(LyricTimes, LyricOffset, p);
    if (line != LyricLine) {
        if (line < LyricLine)
            PrevLyricLine = line;
        LyricLine = line;
        if (line >= 0 && line < LyricLines.size())
            lbTitle.setCaption(LyricLines[line] + (line == LyricLines.size() - 1 ? QStringLiteral(".") : QStringLiteral("..")));
        shell::TestTrace(QStringLiteral("LyricLine %1 at %2 %3").arg(line).arg(p).arg(lbTitle.Caption));
        RedrawAll();
    }
    if (lbTitle.Caption == CurrentTitle && (p > kLyricWaitTenths || pmPlaying.checked()))
        lbTitle.setCaption(kLyricWaitMark);
    // a player in the background, or one showing its visualisation, shows the line on its task bar entry
    setWindowTitle(!VisPanel.visible() && IsPlayerInFront() ? CurrentTitle : lbTitle.Caption);
}

// The title text as measured for the hints: the form's font, larger where the title is shown large.
static double titleTextWidth(const QFont& font, const QString& text, bool large)
{
    QFont f = font;
    if (large)
        f.setPixelSize(QFontMetricsF(font).height() * 3 / 2);
    return QFontMetricsF(f).horizontalAdvance(text);
}

void TMainForm::RefreshProgressHint()
{
    const QString& title = lbTitle.Caption;
    if (pmMini.checked() && titleTextWidth(font(), title, false) > lbTitle.Width())
        lbProgress.Hint = title;
    else if (pmDesktopLrc.checked() && titleTextWidth(font(), title, false) > width())
        lbProgress.Hint = title;
    else if (MListPanel.visible() || (pmMini_.checked() && !pmDesktopLrc.checked()))
        lbProgress.Hint = library::FormatTime(Position);
    else
        lbProgress.Hint = library::FormatTime(Position) + u'/' + library::FormatTime(TrackLength());
}

void TMainForm::RefreshTitleHint()
{
    const bool airplay = Options.airplay.shown;
    const bool win10 = Options.win10.shown;
    const bool douban = Options.doubanFm.shown;
    const bool large = pmMinimalist.checked() || pmPlaying.checked() || airplay || win10
                       || (douban && (pmShowCover.checked() || LyricLine < 0));
    if (!large) {
        lbMove.ShowHint = false;
        return;
    }
    const int bar = Geometry.lbProgress.height();
    int room = Geometry.pnPlaying.width() - 2 * bar;
    if (pmPlaying.checked())
        room = width() - 2 * lbTitle.Left();
    else if (pmMinimalist.checked() || airplay)
        room = Geometry.pnPlaying.right() + 1 - lbTitle.Left() - bar;
    const QString text = pmAllInOne.checked() || LyricLine < 0 ? NowTitle : lbTitle.Caption;
    if (titleTextWidth(font(), text, true) > room) {
        lbMove.Hint = text;
        lbMove.ShowHint = true;
    } else {
        lbMove.ShowHint = false;
    }
}
