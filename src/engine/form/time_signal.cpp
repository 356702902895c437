// Radio mode on the window: the time signal's step in the idle tick, the tone (on the library's own
// device, or in the mixer of the JACK or ALSA output; polled, never blocking the window), and the menu command.
#include "engine/form/auto_execute_runtime.h"

#include "engine/audio/audio.h"
#include "engine/form/output_routes.h"
#include "engine/stream_open.h"
#include "engine/time_signal.h"
#include "platform/runtime.h"
#include "settings/form/options_form.h"
#include "shell/test_trace.h"

namespace {
constexpr int kSignalHz = 600, kSignalMs = 500;
constexpr double kSignalAmplitude = 1.0;
// the longest an output may hold the tone's end (its buffer is at most five seconds)
constexpr qint64 kToneOutputLimitMs = 6000;

}  // namespace

void TMainForm::TimeSignalStep()
{
    const QDateTime now = platform::LocalNow();
    const qint64 hour = engine::HourKey(now);
    engine::RadioTick t;
    t.secondOfHour = engine::SecondOfHour(now.time());
    t.playing = StreamOpen && !IsPaused();
    t.signalPause = RadioPaused();
    t.pausedThisHour = RadioPauseHour == hour;
    t.toneDone = RadioToneDone;
    switch (engine::NextRadioStep(t)) {
    case engine::RadioStep::Pause:
        // not a manual command: an armed auto action stays armed
        PlayPause(&pmPlay);
        if (IsPaused()) {
            MarkRadioPause();
            RadioPauseHour = hour;
            RadioToneDone = false;
            shell::TestTrace(QStringLiteral("Signal pause"));
        }
        break;
    case engine::RadioStep::Tone:
        RadioToneDone = true;
        PlayTone(kSignalHz, kSignalMs, kSignalAmplitude);
        break;
    case engine::RadioStep::MoveOn:
        ClearRadioPause();
        if (IsPaused()) {
            shell::TestTrace(QStringLiteral("Signal move on"));
            if (pmSwitch.checked() && CountedPlaylists() > 1)
                pmNextLs_Click(nullptr);
            else
                pmNextClick(nullptr);
        }
        break;
    case engine::RadioStep::None:
        break;
    }
    t.signalPause = RadioPaused();
    t.toneDone = RadioToneDone;
    QTimer& fullHour = autoRuntime().fullHour;
    if (engine::ArmsFullHourTimer(t) && !fullHour.isActive())
        fullHour.start(int(engine::MsToFullHour(now.time())));
}

void TMainForm::PlayTone(int frequency, int milliseconds, double amplitude)
{
    if (ToneStream)
        return;  // one tone at a time
    const std::vector<std::int16_t> samples = engine::ToneSamples(frequency, milliseconds, amplitude);
    if (samples.empty())
        return;
    Step("PlayTone");
    shell::TestTrace(QStringLiteral("Tone %1").arg(frequency));
    AutoExecuteRuntime& rt = autoRuntime();
    // The library's own device is the silent one while JACK or ALSA plays: there the tone joins the
    // output's mixer in the entry's place.
    const engine_form::OutputRoute& route = engine_form::OpenRoute(*this);
    const bool mixed = route.pause && MixerStream && SourceStream;
    ToneStream = audio::StreamCreate(engine::kToneRate, 1, mixed ? audio::DWORD(audio::STREAM_DECODE) : 0u, audio::STREAMPROC_PUSH,
                                     nullptr);
    if (!ToneStream)
        return;
    rt.toneBytes = samples.size() * sizeof(std::int16_t);
    audio::StreamPutData(ToneStream, samples.data(),
                         audio::DWORD(rt.toneBytes) | (mixed ? audio::STREAMPROC_END : audio::DWORD(0)));
    rt.toneClock.start();
    if (mixed) {
        rt.toneHeldSource = SourceStream;
        rt.toneMixer = MixerStream;
        audio::MixerChannelRemove(SourceStream);
        audio::MixerStreamAddChannel(MixerStream, ToneStream, engine::kAddToMixerFlags);
        if (IsPaused()) {
            // the entry's last moment before the pause, still queued, would come before the tone
            if (route.drop)
                route.drop();
            route.resume();
        }
    } else {
        audio::ChannelPlay(ToneStream, false);
    }
    rt.tonePoll.start();
}

bool TMainForm::ToneDone()
{
    const AutoExecuteRuntime& rt = autoRuntime();
    if (!rt.toneHeldSource)
        return audio::ChannelIsActive(ToneStream) != audio::ACTIVE_PLAYING;
    // in a mixer the tone is done once its last sample has left the output, not when the mixer took it
    const audio::QWORD heard = audio::ChannelGetPosition(ToneStream, audio::POS_BYTE);
    return heard == audio::QWORD(-1) || heard >= rt.toneBytes || SourceStream != rt.toneHeldSource
           || MixerStream != rt.toneMixer || rt.toneClock.elapsed() > kToneOutputLimitMs;
}

void TMainForm::EndTone()
{
    AutoExecuteRuntime& rt = autoRuntime();
    rt.tonePoll.stop();
    audio::ChannelFree(ToneStream);
    ToneStream = 0;
    if (rt.toneHeldSource && SourceStream == rt.toneHeldSource && MixerStream == rt.toneMixer) {
        // the entry goes back as it was: held by the output while still paused
        if (IsPaused())
            engine_form::OpenRoute(*this).pause();
        audio::MixerStreamAddChannel(MixerStream, SourceStream, engine::kAddToMixerFlags);
    }
    rt.toneHeldSource = rt.toneMixer = 0;
}

void TMainForm::pmRadioClick(MenuItem*)
{
    SetPopupOpen(false);
    pmRadio.setChecked(!pmRadio.checked());
    SettingsChanged = true;
}
