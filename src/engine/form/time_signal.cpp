// Radio mode on the window: the time signal's step in the idle tick, the tone on the library's own
// device (polled, never blocking the window), and the menu command.
#include "engine/form/auto_execute_runtime.h"

#include "engine/audio/audio.h"
#include "engine/time_signal.h"
#include "platform/runtime.h"
#include "shell/test_trace.h"

namespace {
constexpr int kSignalHz = 600, kSignalMs = 500;
constexpr double kSignalAmplitude = 1.0;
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
            pmRadio.Tag = 1;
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
    ToneStream = audio::StreamCreate(engine::kToneRate, 1, 0, audio::STREAMPROC_PUSH, nullptr);
    if (!ToneStream)
        return;
    audio::StreamPutData(ToneStream, samples.data(), audio::DWORD(samples.size() * sizeof(std::int16_t)));
    audio::ChannelPlay(ToneStream, false);
    autoRuntime().tonePoll.start();
}

void TMainForm::pmRadioClick(MenuItem*)
{
    PopupMenu1.Tag = 0;
    pmRadio.setChecked(!pmRadio.checked());
    SettingsChanged = true;
}
