/*
 * Works out the hourly time signal's timing from the wall clock and fills the tone buffer.
 */
#include "engine/time_signal.h"

#include <cmath>

namespace engine {

int SecondOfHour(QTime t) { return t.minute() * 60 + t.second(); }

qint64 HourKey(const QDateTime& t) { return t.date().toJulianDay() * 24 + t.time().hour(); }

qint64 MsToFullHour(QTime t)
{
    // At 12:59:59.250 this gives 1000 - 250 = 750; exactly on the hour it gives 3,600,000.
    return qint64(kSecondsPerHour - SecondOfHour(t)) * 1000 - t.msec();
}

RadioStep NextRadioStep(const RadioTick& t)
{
    const int s = t.secondOfHour;
    // Checked in order: from second 3596, a playing stream is paused unless this hour's pause was
    // taken. In the signal pause, seconds 0-4 sound the tone once and seconds 5-3595 move on.
    if (t.playing && !t.signalPause && !t.pausedThisHour && s >= kSignalPauseFrom)
        return RadioStep::Pause;
    if (t.signalPause && s < kSignalToneUntil)
        return t.toneDone ? RadioStep::None : RadioStep::Tone;
    if (t.signalPause && s >= kSignalToneUntil && s < kSignalPauseFrom)
        return RadioStep::MoveOn;
    return RadioStep::None;
}

bool ArmsFullHourTimer(const RadioTick& t)
{
    return t.signalPause && !t.toneDone && t.secondOfHour == kSecondsPerHour - 1;
}

std::vector<std::int16_t> ToneSamples(int frequency, int milliseconds, double amplitude)
{
    // 10 ms gives 441 samples; zero or negative gives none.
    const qint64 n = milliseconds > 0 ? qint64(milliseconds) * kToneRate / 1000 : 0;
    std::vector<std::int16_t> out(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        out[size_t(i)] = std::int16_t(
            std::nearbyint(std::sin(2 * M_PI * frequency * double(i) / kToneRate) * 32767.0 * amplitude));
    return out;
}

}  // namespace engine
